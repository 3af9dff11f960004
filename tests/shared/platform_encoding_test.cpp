/*
 * Checks the writing of code points as UTF-8 and the conversion between UTF-8 and the code page
 * CP1252. Strict conversion gives no value for text it cannot hold and must agree with FitsCp1252,
 * while the replacing one always yields bytes, with question marks in the gaps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shared/platform/encoding.h"

using namespace platform;

namespace {

// The rows sit on both sides of each length change: 0x7F takes one byte, 0x80 two, 0x7FF two,
// 0x800 three, 0xFFFF three, 0x10000 four.
TEST(AppendUtf8, WritesOneToFourBytesAtTheRangeBorders) {
  const struct {
    char32_t codePoint;
    const char* utf8;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE4, "ä"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "€"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "😀"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // Starts with a character already in place, to show that the bytes are appended.
    std::string out = "x";
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + std::string(c.utf8)) << static_cast<uint32_t>(c.codePoint);
  }
}

// Possible only because the five bytes without a character of their own, such as 0x81, map to the
// control of the same number.
TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(FitsCp1252(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, MapsToTheCharactersOfTheCodePage) {
  const struct {
    char byte;
    const char* utf8;
  } cases[] = {
      {'A', "A"},           {'\x80', "€"},        {'\x84', "„"},        {'\x8A', "Š"},
      {'\x93', "“"},        {'\x96', "–"},        {'\x99', "™"},        {'\x9F', "Ÿ"},
      {'\xA0', "\xC2\xA0"}, {'\xC4', "Ä"},        {'\xDF', "ß"},        {'\xFF', "ÿ"},
      {'\x81', "\xC2\x81"}, {'\x8D', "\xC2\x8D"}, {'\x8F', "\xC2\x8F"}, {'\x90', "\xC2\x90"},
      {'\x9D', "\xC2\x9D"},
  };
  for (const auto& c : cases) {
    // The cast to unsigned char prints 0x80 as 128 even where char is signed.
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, c.byte)), c.utf8)
        << int(static_cast<unsigned char>(c.byte));
    EXPECT_EQ(Utf8ToCp1252(c.utf8), std::string(1, c.byte)) << c.utf8;
  }
}

TEST(Cp1252, RefusesCharactersItCannotHoldAndBrokenUtf8) {
  const struct {
    const char* why;
    const char* text;
  } cases[] = {
      {"Polish letter", "Łódź"},
      {"CJK", "日本"},
      {"emoji", "\xF0\x9F\x98\x80"},
      {"control U+0080, whose byte is the euro sign", "\xC2\x80"},
      {"control U+009F, whose byte is Y with diaeresis", "\xC2\x9F"},
      {"lone continuation byte", "a\x80"},
      {"truncated sequence", "\xC3"},
      {"overlong slash", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"invalid lead byte", "\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Utf8ToCp1252(c.text).has_value()) << c.why;
    EXPECT_FALSE(FitsCp1252(c.text)) << c.why;
  }
  // Empty text fits, having nothing to refuse.
  EXPECT_TRUE(FitsCp1252(""));
  EXPECT_TRUE(FitsCp1252("Größe: 5 €"));
}

}  // namespace

namespace {

TEST(Cp1252, ReplacingGivesAQuestionMarkForEachCharacterOrStrayByteItCannotHold) {
  // Some literals are split because a hex escape swallows hex digits that follow: \xDF directly
  // before e would be read as one longer escape.
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"Grüße €",
       "Gr\xFC\xDF"
       "e \x80"},
      {"Łódź",
       "?\xF3"
       "d?"},
      {"日本", "??"},
      {"a\x80"
       "b",
       "a?b"},
      {"\xFF\xFE", "??"},
      {"x\xE2\x82", "x??"},  // truncated sequence: two stray bytes
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252Replacing(c.text), c.bytes) << c.text;
}

}  // namespace
