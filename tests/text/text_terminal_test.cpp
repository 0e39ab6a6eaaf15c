// What mordavel-text shows a reader: the story wrapped at words on a
// terminal, and the instructions as plain text.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "text/child.h"
#include "ui/text/text_wrap.h"

namespace mordavel::text_testing {
namespace {

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(TextTerminal, OnATerminalTheStoryBreaksAtWordsWithinItsWidthAndSaysTheSameWords) {
  const std::string input = "s\ni\nc\n1\n";
  const Finished piped = runText({"--seed", "5"}, input);
  ChildSetup terminal;
  terminal.terminalColumns = 40;
  const Finished shown = runText({"--seed", "5"}, input, terminal);
  ASSERT_EQ(shown.status, 0) << shown.err;
  ASSERT_EQ(piped.status, 0) << piped.err;

  EXPECT_EQ(wordsOf(shown.out), wordsOf(piped.out));
  EXPECT_NE(shown.out, piped.out) << "nothing was wrapped";
  std::istringstream lines(shown.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(columnsOf(line) <= 40 || line.find(' ', line.find_first_not_of(' ')) == std::string::npos)
        << "a line of " << columnsOf(line) << " columns: " << line;
}

TEST(TextTerminal, HPrintsTheInstructionsAsPlainTextThenWhereTheDocumentIs) {
  ScratchDir dir;
  // The player's own copy in the working folder comes first, as for the
  // PDF; nothing in it may steer the terminal.
  writeFile(dir.path() + "/Mordavel_Readme.txt",
            "Mordavel\n\n\x1b[2JA \x07" "bell and \xc2\x9b" "6n\ttabs.\n\xc3\xa9t\xc3\xa9\n");
  writeFile(dir.path() + "/Mordavel_Readme.pdf", "%PDF-1.4\n");
  ChildSetup setup;
  setup.cwd = dir.path();
  const Finished run = runText({"--seed", "5"}, "h\n", setup);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string expected = "Mordavel\n\n?[2JA ?bell and ?6n\ttabs.\n\xc3\xa9t\xc3\xa9\n"
                               "Instructions: " + dir.path() + "/Mordavel_Readme.pdf\n";
  EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), expected.size())), expected)
      << run.out;
}

// Without a copy of its own in the working folder, h prints the
// instructions the program was built with, in any build; then where the PDF
// is, or every place it was looked for.
TEST(TextTerminal, HPrintsTheInstructionsItWasBuiltWithWhereverItRuns) {
  namespace fs = std::filesystem;
  const std::string instructions = readFile(MORDAVEL_BUILD_DIR "/Mordavel_Readme.txt");
  ASSERT_NE(instructions.find("Instructions for the wanderer"), std::string::npos);
  ScratchDir dir;
  const fs::path here = fs::path(dir.path()) / "elsewhere", away = fs::path(dir.path()) / "bin";
  fs::create_directories(here);
  fs::create_directories(away);
  // A copy of the program that is neither in its build folder nor installed.
  fs::copy_file(MORDAVEL_TEXT_BINARY, away / "mordavel-text");
  struct Case {
    const char* what;
    std::string program;
    std::string pdfLine;
  };
  const Case cases[] = {
      {"the build's own", MORDAVEL_TEXT_BINARY,
       "Instructions: " MORDAVEL_SOURCE_DIR "/Mordavel_Readme.pdf\n"},
      {"a copy with no files beside it", (away / "mordavel-text").string(),
       "Instructions: Mordavel_Readme.pdf was not found; looked for it as " +
           (here / "Mordavel_Readme.pdf").string() + " and " +
           (fs::path(dir.path()) / "share/doc/mordavel/Mordavel_Readme.pdf").string() + ".\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir home("mordavel-text-home");
    testing::Command game({c.program, "--seed", "5"});
    game.cwd = here.string();
    game.env = testing::homeEnvironment(home.path().string());
    game.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    const Finished run = testing::run(game, "h\n");
    EXPECT_EQ(run.status, 0) << run.told();
    const std::string expected = instructions + c.pdfLine;
    EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), expected.size())), expected)
        << run.out;
  }
}

}  // namespace
}  // namespace mordavel::text_testing
