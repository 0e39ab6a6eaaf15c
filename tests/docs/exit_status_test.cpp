// The exit statuses the programs' --help and the scripts' headers document
// are the ones they return: each documented status is brought about here,
// and nothing here returns a status the documents do not give.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "text/seeded_moves.h"

namespace mordavel {
namespace {

// The statuses a text gives after "Exit status:" (or "Ends with"), up to
// the paragraph's end: "0 after q ...; 2 for bad arguments; 128+N when ...".
std::set<std::string> documented(const std::string& text, const std::string& opening) {
  std::set<std::string> statuses;
  const std::size_t from = text.find(opening);
  if (from == std::string::npos) return statuses;
  std::size_t to = text.find("\n\n", from);
  if (to == std::string::npos) to = text.size();
  const std::string paragraph = text.substr(from, to - from);
  static const std::regex status(R"re((?:^|[\s(:;,])(\d+(?:\+N)?) (?:when|after|for))re");
  for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), status);
       it != std::sregex_iterator(); ++it)
    statuses.insert((*it)[1]);
  return statuses;
}

std::string helpOf(const std::string& program) {
  const testing::Finished ran = testing::run(testing::Command({program, "--help"}));
  EXPECT_EQ(ran.status, 0) << ran.told();
  return ran.out;
}

std::string headerOf(const std::string& script) {
  std::ifstream in(std::string(MORDAVEL_SOURCE_DIR) + "/" + script);
  std::string header;
  for (std::string line; std::getline(in, line) && line.rfind('#', 0) == 0;)
    header += (line.size() > 2 ? line.substr(2) : std::string()) + "\n";
  return header;
}

struct Case {
  std::string status;  // as documented: "2", "128+N"
  std::vector<std::string> command;
  std::string input;
  std::map<std::string, std::string> env;
  int expected;
};

void expectEachDocumentedStatusReturned(const std::set<std::string>& statuses,
                                        const std::vector<Case>& cases) {
  ASSERT_FALSE(statuses.empty()) << "no exit statuses documented";
  std::set<std::string> tried;
  for (const Case& c : cases) {
    SCOPED_TRACE("status " + c.status + ": " + c.command.back());
    EXPECT_EQ(statuses.count(c.status), 1u) << "a status the documents do not give";
    tried.insert(c.status);
    testing::TempDir home("mordavel-status");
    testing::Command command(c.command);
    command.env = testing::homeEnvironment(home.path().string());
    for (const auto& [name, value] : c.env) command.env[name] = value;
    const testing::Finished ran = testing::run(command, c.input);
    EXPECT_EQ(ran.status, c.expected) << ran.told();
  }
  for (const std::string& status : statuses)
    EXPECT_EQ(tried.count(status), 1u) << "documented, and never brought about: " << status;
}

TEST(ExitStatus, TheTerminalGameReturnsWhatItsHelpDocuments) {
  const std::string text = MORDAVEL_TEXT_BINARY;
  // A story past 16 KB with no file allowed to grow past that: the last
  // moves cannot be kept. SIGXFSZ is ignored, as a full disk would be.
  const text_testing::SeededMoves moves(3, 80);
  std::string input;
  for (const std::string& key : moves.keys) input += key + "\n";
  expectEachDocumentedStatusReturned(
      documented(helpOf(text), "Exit status:"),
      {{"0", {text}, "q\n", {}, 0},
       {"1", {"/bin/sh", "-c", "exec \"$0\" > /dev/full", text}, "q\n", {}, 1},
       {"2", {text, "--no-such-option"}, "", {}, 2},
       {"3", {"/bin/bash", "-c", "ulimit -f 16; trap '' XFSZ; exec \"$0\" --seed 3", text},
        input + "q\n", {}, 3},
       // Its input, a FIFO this shell holds open, never ends: the signal
       // comes while the game waits for a line.
       {"128+N",
        {"/bin/bash", "-c",
         "mkfifo \"$HOME/in\"; exec 3<>\"$HOME/in\"; \"$0\" < \"$HOME/in\" & sleep 1; "
         "kill -TERM $!; wait $!",
         text},
        "", {}, 128 + 15}});
}

TEST(ExitStatus, PlayShReturnsWhatItsHeaderDocuments) {
  // What the window returns is the window's own (its --help, below); the
  // script adds the missing display, said before it installs or builds.
  std::set<std::string> statuses = documented(headerOf("tools/play.sh"), "Ends with");
  expectEachDocumentedStatusReturned(
      statuses, {{"4", {"/bin/bash", MORDAVEL_SOURCE_DIR "/tools/play.sh"}, "", {{"DISPLAY", ""}}, 4}});
}

#ifdef MORDAVEL_WINDOW_BINARY
TEST(ExitStatus, TheWindowReturnsWhatItsHelpDocumentsWithoutADisplay) {
  const std::string window = MORDAVEL_WINDOW_BINARY;
  // 0 and 3 need a window: the window tests close it and see them.
  std::set<std::string> statuses = documented(helpOf(window), "Exit status:");
  ASSERT_EQ(statuses, (std::set<std::string>{"0", "2", "3", "4"}));
  statuses = {"2", "4"};
  expectEachDocumentedStatusReturned(statuses, {{"2", {window, "--no-such-option"}, "", {}, 2},
                                                {"4", {window}, "", {{"DISPLAY", ""}}, 4}});
}
#endif

}  // namespace
}  // namespace mordavel
