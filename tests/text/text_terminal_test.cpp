// What mordavel-text shows a reader: the story wrapped at words on a
// terminal, and the instructions as plain text.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace mordavel::text_testing
