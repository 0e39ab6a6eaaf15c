// docs/terminal.md's sample session is what the program prints: played
// again with the same seed and the same lines, into a transcript of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TerminalDocument, ItsSampleSessionIsWhatTheProgramPrints) {
  const std::string document = readFile(MORDAVEL_SOURCE_DIR "/docs/terminal.md");
  const std::string command = "    $ mordavel-text --seed 42 --transcript castle.txt\n";
  const std::size_t start = document.find(command);
  ASSERT_NE(start, std::string::npos) << "the sample session has moved";
  // The sample from the line after its "[...]" to the end of the block, as
  // the transcript has it (the lines typed among the rest).
  std::string sample;
  std::istringstream lines(document.substr(start + command.size()));
  bool cut = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.rfind("    ", 0) != 0) break;
    const std::string shown = line.empty() ? line : line.substr(4);
    if (cut) sample += shown + "\n";
    if (shown == "[...]") cut = true;
  }
  while (sample.size() >= 2 && sample.compare(sample.size() - 2, 2, "\n\n") == 0) sample.pop_back();
  ASSERT_FALSE(sample.empty());

  testing::TempDir home("mordavel-terminal-doc");
  const std::string transcript = home.path().string() + "/castle.txt";
  testing::Command game({MORDAVEL_TEXT_BINARY, "--seed", "42", "--transcript", transcript});
  game.env = testing::homeEnvironment(home.path().string());
  const testing::Finished ran = testing::run(game, "3\nzz\n");
  ASSERT_EQ(ran.status, 0) << ran.told();
  // The prompt's trailing space, which the document's lines cannot show.
  std::string session;
  std::istringstream written(readFile(transcript));
  for (std::string line; std::getline(written, line);)
    session += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  EXPECT_NE(session.find(sample), std::string::npos)
      << "docs/terminal.md shows:\n" << sample << "\nthe program wrote:\n" << session;
}

}  // namespace
}  // namespace mordavel
