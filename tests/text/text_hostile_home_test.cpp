// What a hostile home cannot make the terminal game do: a kept story's
// control characters never reach the terminal, and a link where the game's
// folder should be is never written through, at a new game either (a plain
// start moves it aside, as any bad kept game: tests/text/kept_game_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "keep/kept_game.h"
#include "keep/kept_state.h"
#include "text/child.h"

namespace mordavel::text_testing {
namespace {

namespace fs = std::filesystem;

const std::string kEast = "You decide to go east.\n";

// A home whose kept game went east once.
class KeptHome {
 public:
  KeptHome() {
    ChildSetup s;
    s.home = dir_.path();
    setup = s;
    first = runText({"--seed", "5"}, "1\n", setup);
  }
  fs::path game() const { return fs::path(dir_.path()) / ".local/state/mordavel/game"; }

  ChildSetup setup;
  Finished first;

 private:
  ScratchDir dir_;
};

// What every byte a terminal would act on (but a newline or a tab) shows
// as, wherever it is: the C0 controls, DEL and the C1 controls in UTF-8.
TEST(TextHostileHome, AKeptStorysControlCharactersShowAsQuestionMarksOnResume) {
  KeptHome home;
  ASSERT_EQ(home.first.status, 0) << home.first.err;
  std::string story = readFile((home.game() / "story").string());
  const auto east = story.rfind(kEast);
  ASSERT_NE(east, std::string::npos) << story;
  // The title set, the screen cleared, the clipboard filled, a C1 CSI.
  story.insert(east + kEast.size() - 1,
               "\x1b]0;owned\x07\x1b[2J\x1b]52;c;aGk=\x07\t\xc2\x9b" "31m\x7f\r");
  writeFile((home.game() / "story").string(), story);
  KeptState state;
  ASSERT_TRUE(decodeKept(readFile((home.game() / "state").string()), state));
  state.info.story = StoryChecksum::of(story);
  writeFile((home.game() / "state").string(), encodeKept(state));

  for (const int columns : {0, 80}) {
    SCOPED_TRACE(columns ? "on a terminal" : "through a pipe");
    ChildSetup setup = home.setup;
    setup.terminalColumns = columns;
    const Finished resumed = runText({}, "", setup);
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("You decide to go east.?]0;owned??[2J?]52;c;aGk=?\t?31m??"),
              std::string::npos)
        << resumed.out;
    for (const char c : resumed.out) {
      const auto byte = static_cast<unsigned char>(c);
      // A terminal's own line discipline turns each newline into \r\n.
      EXPECT_TRUE(byte >= 0x20 || c == '\n' || c == '\t' || (columns && c == '\r'))
          << "control character " << int(byte) << " in: " << resumed.out;
      EXPECT_NE(byte, 0x7f);
    }
    EXPECT_EQ(resumed.out.find("\xc2\x9b"), std::string::npos);
  }
}

// The files under a folder, by name, with what they hold.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().string()] = readFile(entry.path().string());
  return files;
}

struct LinkAtGame {
  const char* name;
  std::vector<std::string> args;
  bool gameBehind;  // the link leads to the kept game, or to an empty folder
};

class TextLinkAtGame : public ::testing::TestWithParam<LinkAtGame> {};

TEST_P(TextLinkAtGame, IsNeverWrittenThroughAndTheGameSaysItIsNotKept) {
  KeptHome home;
  ASSERT_EQ(home.first.status, 0) << home.first.err;
  const fs::path elsewhere = home.game().string() + "-elsewhere";
  if (GetParam().gameBehind)
    fs::rename(home.game(), elsewhere);
  else
    fs::create_directory(elsewhere);
  fs::remove_all(home.game());
  fs::create_directory_symlink(elsewhere, home.game());
  const auto before = filesIn(elsewhere);

  const Finished run = runText(GetParam().args, "1\n", home.setup);
  // The game it played could not be kept: the status says so.
  EXPECT_EQ(run.status, 3) << run.err;
  const std::string told = "Mordavel cannot keep your old game aside (" + home.game().string() +
                           " is a link, and nothing is kept through one), so this game will not "
                           "be kept.";
  EXPECT_NE((run.out + run.err).find(told), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find(kEast), std::string::npos) << "the game was not played";
  EXPECT_EQ(filesIn(elsewhere), before);
  EXPECT_TRUE(fs::is_symlink(home.game()));
  EXPECT_FALSE(fs::exists(home.game().parent_path() / "backup"));
}

INSTANTIATE_TEST_SUITE_P(
    TextHostileHome, TextLinkAtGame,
    ::testing::Values(LinkAtGame{"NewToAKeptGame", {"--new"}, true},
                      LinkAtGame{"NewToAnEmptyFolder", {"--new"}, false},
                      LinkAtGame{"SeedToAKeptGame", {"--seed", "5"}, true},
                      LinkAtGame{"SeedToAnEmptyFolder", {"--seed", "5"}, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mordavel::text_testing
