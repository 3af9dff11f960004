// The command line's small parts: which arguments take the command line, the lines it
// writes, the progress line and the box presenter that never waits.
#include "arkivo/cli/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "arkivo/cli/commandline.h"
#include "arkivo/cli/consolepresenter.h"
#include "shared/errorbox.h"

using namespace cli;

namespace {

// Builds an argv as main would get it, with the program name in front. The pointers are taken only
// after the insert, since inserting moves the strings, and they stay valid for the call because
// the vector is this function's own copy.
bool Windows(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "arkivo");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return OpensWindows(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, OnlyQtsOwnOptionsOpenTheWindows) {
  EXPECT_TRUE(Windows({}));
  EXPECT_TRUE(Windows({"-platform", "offscreen"}));
  EXPECT_TRUE(Windows({"-session", "1234", "-style", "fusion"}));
  // "-style=fusion" carries its value itself and "-reverse" needs none, but "-qwindowtitle" takes
  // the argument after it. "--sichern" is therefore a window title here and not a command.
  EXPECT_TRUE(Windows({"-style=fusion", "-reverse", "-qwindowtitle", "--sichern"}))
      << "a value of Qt's options is Qt's";
  // Everything else is the command line's, also a mistake, so that neither a typing
  // error nor a timer ever starts a window.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--sichern", "Daten"},
                                             {"--sicher", "Daten"},
                                             {"-sichern", "Daten"},
                                             {"sichern", "Daten"},
                                             {"Daten"},
                                             {"-x"},
                                             {"-platform"},
                                             {"-platform", "offscreen", "--version"},
                                             {"-h"},
                                             {"-?"},
                                             {"-v"}}) {
    // Two cases are close to the accepted ones: "-platform" alone lacks its value, and "-platform
    // offscreen --version" leaves one argument over that is not Qt's.
    EXPECT_FALSE(Windows(arguments)) << ::testing::PrintToString(arguments);
  }
}

TEST(Console, OneLineAndCells) {
  // Carriage returns at the start vanish, while those between words become one space each, so a
  // text of nothing but "\r" ends up empty.
  EXPECT_EQ(OneLine("\r\rEs wurde keine Datei kopiert!"), "Es wurde keine Datei kopiert!");
  EXPECT_EQ(OneLine("Die Datei\r/a/b\rkann nicht gelesen werden."),
            "Die Datei /a/b kann nicht gelesen werden.");
  EXPECT_EQ(OneLine("12\rDateien\rkopiert."), "12 Dateien kopiert.");
  EXPECT_EQ(OneLine("\r\r"), "");
  // Cells splits at each "\r" and keeps empty parts: a lone "\r" has nothing on either side and
  // gives two empty cells, where OneLine would drop it.
  EXPECT_EQ(Cells("/q\r/z\r?"), (std::vector<std::string>{"/q", "/z", "?"}));
  EXPECT_EQ(Cells("/q"), (std::vector<std::string>{"/q"}));
  EXPECT_EQ(Cells("\r"), (std::vector<std::string>{"", ""}));
}

TEST(Console, ProgressLineIsCutToTheTerminalAndClearedBeforeALine) {
  std::ostringstream terminal;
  ProgressLine progress(terminal, 12);
  ASSERT_TRUE(progress.due()) << "the first paint is due at once";
  // With 12 columns the painted text is 11 characters long: "Kopi", three dots and the last four
  // characters, ".txt". The "\r" goes back to the start of the line and "\x1b[K" erases what an
  // earlier, longer text left to the right.
  progress.paint("Kopiere /home/anna/Briefe/brief.txt");
  EXPECT_EQ(terminal.str(), "\rKopi....txt\x1b[K");
  terminal.str("");
  // WriteLine wipes the painted progress line first, so that "fertig" does not land behind it. The
  // second call finds nothing painted and writes no control characters, which keeps ordinary
  // output plain.
  WriteLine(progress, terminal, "fertig");
  EXPECT_EQ(terminal.str(), "\r\x1b[Kfertig\n");
  terminal.str("");
  WriteLine(progress, terminal, "noch eine Zeile");
  EXPECT_EQ(terminal.str(), "noch eine Zeile\n") << "nothing to clear";
}

TEST(Console, NoProgressLineWithoutATerminal) {
  std::ostringstream pipe;
  // A width of 0 stands for output that is no terminal. Even paint and clear called directly,
  // without asking due first, must then leave the stream untouched.
  ProgressLine progress(pipe, 0);
  EXPECT_FALSE(progress.due());
  progress.paint("Kopiere /a");
  progress.clear();
  EXPECT_EQ(pipe.str(), "");
}

TEST(ConsolePresenter, AnswersEveryQuestionNoAndWaitsForNothing) {
  std::ostringstream out, errors;
  ProgressLine progress(out, 0);
  ConsolePresenter presenter(progress, errors);
  // The presenter is registered globally by pointer, so it has to be taken out again before this
  // local object goes out of scope.
  shared::SetBoxPresenter(&presenter);
  EXPECT_FALSE(AskYesNo("Das Zielverzeichnis /m existiert nicht.\rSoll es neu angelegt werden?"));
  ShowInfo("Es wurde keine Datei kopiert!", true);
  ShowErrorCode(112);
  shared::SetBoxPresenter(nullptr);
  EXPECT_EQ(errors.str(),
            "Das Zielverzeichnis /m existiert nicht. Soll es neu angelegt werden? Nein (ohne "
            "Rückfrage)\n"
            "Es wurde keine Datei kopiert!\n"
            "Der Datenträger ist voll.\n");
  // Question, message and error text all went to the error stream, which leaves standard output
  // free for the command's own lines.
  EXPECT_EQ(out.str(), "");
}

}  // namespace
