/*
 * Checks text helpers that count, cut, upper-case and trim UTF-8 text by characters, so that no
 * multi-byte character is split.
 */
#include "shared/textutil.h"

#include <gtest/gtest.h>

#include <string>

using namespace shared;

TEST(TextUtil, CountsCharactersNotBytes) {
  EXPECT_EQ(CharCount(""), 0u);
  EXPECT_EQ(CharCount("abc"), 3u);
  EXPECT_EQ(CharCount("äöü"), 3u);
  EXPECT_EQ(CharCount("a€b"), 3u);
  // The emoji takes four bytes and still counts as one character.
  EXPECT_EQ(CharCount("x😀"), 2u);
}

TEST(TextUtil, TakesWholeCharactersFromEitherEnd) {
  const std::string text = "Grüße€😀";
  EXPECT_EQ(LeftChars(text, 0), "");
  EXPECT_EQ(LeftChars(text, 3), "Grü");
  EXPECT_EQ(LeftChars(text, 7), text);
  EXPECT_EQ(LeftChars(text, 100), text);
  EXPECT_EQ(RightChars(text, 0), "");
  EXPECT_EQ(RightChars(text, 2), "€😀");
  EXPECT_EQ(RightChars(text, 100), text);
  // The start index is zero-based: 'G' is 0 and 'r' is 1, so index 2 is "ü". A start at or past
  // the end gives an empty text.
  EXPECT_EQ(MidChars(text, 2, 3), "üße");
  EXPECT_EQ(MidChars(text, 5, 100), "€😀");
  EXPECT_EQ(MidChars(text, 7, 1), "");
  EXPECT_EQ(MidChars(text, 50, 1), "");
}

TEST(TextUtil, UpperCasesAsciiAndLatinLetters) {
  struct Case {
    const char* text;
    const char* upper;
  };
  const Case cases[] = {
      {"abc xyz 123", "ABC XYZ 123"},
      {"äöü ß", "ÄÖÜ ß"},  // ß has no single upper-case letter here
      {"àáâãåæçèéêëìíîïðñòóôõøùúûüýþ", "ÀÁÂÃÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕØÙÚÛÜÝÞ"},
      {"÷", "÷"},
      {"ÿœšž", "ŸŒŠŽ"},
      {"µ € ł ą я", "µ € ł ą я"},
      {"ÄÖÜ", "ÄÖÜ"},
      {"a\xC3", "A\xC3"},  // a cut-off sequence stays as it is
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << c.text;
}

TEST(TextUtil, TrimsBlanksAndControlCharactersAtBothEnds) {
  // Blanks between other characters are kept.
  EXPECT_EQ(TrimText(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimText("ä"), "ä");
  EXPECT_EQ(TrimText(" \r "), "");
  EXPECT_EQ(TrimText(""), "");
}
