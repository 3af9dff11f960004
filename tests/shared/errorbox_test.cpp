/*
 * Checks the message texts and the boxes that show them. A recording presenter stands in for the
 * screen and keeps each box's kind, text and beep, which the tests compare as whole lists. The
 * file name for an error text travels through the global ErrorFileName: it is set before the call,
 * and GetErrorText clears it, so it serves one call only.
 */
#include "shared/errorbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/doubles.h"

namespace {

// Counts pieces, not bytes: in UTF-8, 50 times "ä" is 50 characters but 100 bytes.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class ErrorBoxTest : public ::testing::Test {
 protected:
  // The name is global and would otherwise reach the next test when a test ends early.
  void TearDown() override { ErrorFileName.clear(); }
  // Made anew for each test, so no box is carried over. No test hands it to the functions it
  // calls; that it exists is enough for it to receive their boxes.
  RecordingBoxPresenter boxes;
};

}  // namespace

TEST(LineBreakRule, ShortTextsMoveDownByCharacterCount) {
  struct Case {
    std::string text;
    std::string prefix;
  };
  // Under 50 characters a text gets two line breaks, from 50 to 99 one, from 100 none. The umlaut
  // rows tell characters from bytes: 50 times "ä" would get no break if its 100 bytes were
  // counted.
  const Case cases[] = {
      {"", "\r\r"},
      {Repeat("x", 49), "\r\r"},
      {Repeat("x", 50), "\r"},
      {Repeat("x", 99), "\r"},
      {Repeat("x", 100), ""},
      {Repeat("ä", 49), "\r\r"},  // 98 bytes, still under 50 characters
      {Repeat("ä", 50), "\r"},
      {Repeat("ü", 99), "\r"},
      {Repeat("ü", 100), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyLineBreakRule(c.text), c.prefix + c.text) << c.text.size() << " bytes";
  }
}

TEST_F(ErrorBoxTest, ShowInfoBeepsOnlyWhenAskedThenShowsAnInformationBox) {
  ShowInfo("Kein gültiges Verzeichnis.", true);
  ShowInfo(Repeat("y", 60), false);
  // The line break rule applies here too: the first text has 26 characters and gets two breaks,
  // the second has 60 and gets one.
  const std::vector<RecordedBox> expected = {
      {RecordedBox::Information, "\r\rKein gültiges Verzeichnis.", true},
      {RecordedBox::Information, "\r" + Repeat("y", 60), false},
  };
  EXPECT_EQ(boxes.boxes, expected);
  EXPECT_EQ(boxes.beeps, 1);
}

TEST_F(ErrorBoxTest, ShowNoteShowsAPlainBoxWithoutBeep) {
  ShowNote("Fertig.");
  const std::vector<RecordedBox> expected = {{RecordedBox::Plain, "\r\rFertig.", false}};
  EXPECT_EQ(boxes.boxes, expected);
  EXPECT_EQ(boxes.beeps, 0);
}

TEST_F(ErrorBoxTest, AskYesNoShowsTheTextUnchangedAndGivesTheAnswer) {
  // The answers are handed out in the order of the questions.
  boxes.answers = {true, false};
  EXPECT_TRUE(AskYesNo("Weiter?"));
  EXPECT_FALSE(AskYesNo("Wirklich löschen?", shared::Answer::kNo));
  // Questions skip the line break rule, or the 7 characters of "Weiter?" would bring two breaks.
  // The last field is true for the question asked with kNo.
  const std::vector<RecordedBox> expected = {
      {RecordedBox::Question, "Weiter?", false, false},
      {RecordedBox::Question, "Wirklich löschen?", false, true}};
  EXPECT_EQ(boxes.boxes, expected);
}

TEST_F(ErrorBoxTest, GetErrorTextGivesTheTextOfEveryCodeAndNamesTheFile) {
  struct Case {
    int32_t code;
    std::string text;
  };
  // The recorded name ends with a blank. The texts for 5 and 19 add their own blank after it,
  // hence two in a row; the text for 80 relies on the name's.
  const std::string name = "/ziel/brief.txt ";
  const Case cases[] = {
      {0, "0 The operating system is out of memory or resources."},
      {2, "Die Datei oder das Verzeichnis wurde nicht gefunden."},
      {3, "Das Verzeichnis wurde nicht gefunden."},
      {5, "Auf die Datei /ziel/brief.txt  ist kein Zugriff möglich."},
      {8, "8 There was not enough memory to complete the operation."},
      {11, "11 The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
      {19, "Fehler: /ziel/brief.txt  ist schreibgeschützt."},
      {21, "Das Gerät ist nicht bereit."},
      {26, "26 A sharing violation occurred."},
      {27, "27 The filename association is incomplete or invalid."},
      {29, "29 The DDE transaction failed."},
      {30,
       "30 The DDE transaction could not be completed because other DDE transactions were "
       "being processed."},
      {31, "31 There is no application associated with the given filename extension."},
      {32,
       "/ziel/brief.txt \rAuf die Zieldatei ist kein Zugriff möglich. Sie ist vermutlich in "
       "Bearbeitung."},
      {80, "Die Datei /ziel/brief.txt existiert bereits."},
      {112, "Der Datenträger ist voll."},
      {267, "Verzeichnis-Fehler"},
  };
  for (const Case& c : cases) {
    // Set again in each round because the call before cleared it, even for a code such as 2 whose
    // text names no file.
    ErrorFileName = name;
    std::string text;
    GetErrorText(c.code, text);
    EXPECT_EQ(text, c.text) << c.code;
    EXPECT_EQ(ErrorFileName, "") << c.code;
  }
  // A known code only fills the text; showing it is left to the caller.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ErrorBoxTest, GetErrorTextWithoutRecordedNameKeepsTheBlanksOfTheTexts) {
  struct Case {
    int32_t code;
    std::string text;
  };
  // With an empty name the blanks around its place remain, so 5 and 19 show two in a row, and the
  // text for 32 starts with its line break.
  const Case cases[] = {
      {5, "Auf die Datei  ist kein Zugriff möglich."},
      {19, "Fehler:  ist schreibgeschützt."},
      {32, "\rAuf die Zieldatei ist kein Zugriff möglich. Sie ist vermutlich in Bearbeitung."},
      {80, "Die Datei existiert bereits."},
  };
  for (const Case& c : cases) {
    std::string text;
    GetErrorText(c.code, text);
    EXPECT_EQ(text, c.text) << c.code;
  }
}

TEST_F(ErrorBoxTest, GetErrorTextOfAnUnknownCodeShowsANoteAndGivesNoText) {
  ErrorFileName = "/ziel/a.txt ";
  // Filled beforehand to prove that an unknown code empties the text and does not just leave it
  // alone.
  std::string text = "alt";
  GetErrorText(1, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ErrorFileName, "");
  GetErrorText(206, text);
  const std::vector<RecordedBox> expected = {
      {RecordedBox::Plain, "\r\r1: Unbekannter Fehlercode", false},
      {RecordedBox::Plain, "\r\r206: Unbekannter Fehlercode", false},
  };
  EXPECT_EQ(boxes.boxes, expected);
}

// For an unknown code GetErrorText has already shown its note and gives an empty text, so
// ShowErrorCode must not add a second, empty box.
TEST_F(ErrorBoxTest, ShowErrorCodeShowsOneNoteForKnownAndUnknownCodes) {
  ShowErrorCode(112);
  ShowErrorCode(4);
  // The long name brings the whole text to 145 characters, past the limit of 100, so it gets no
  // line breaks in front; the one inside belongs to the text for 32.
  ErrorFileName = "/ziel/" + Repeat("langer-name", 5) + ".txt ";
  ShowErrorCode(32);
  const std::vector<RecordedBox> expected = {
      {RecordedBox::Plain, "\r\rDer Datenträger ist voll.", false},
      {RecordedBox::Plain, "\r\r4: Unbekannter Fehlercode", false},
      {RecordedBox::Plain,
       "/ziel/" + Repeat("langer-name", 5) +
           ".txt \rAuf die Zieldatei ist kein Zugriff möglich. Sie ist vermutlich in "
           "Bearbeitung.",
       false},
  };
  EXPECT_EQ(boxes.boxes, expected);
  EXPECT_EQ(ErrorFileName, "");
}
