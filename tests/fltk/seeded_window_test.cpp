// A seeded game in the window (--seed N) tells the story the terminal tells
// for the same seed and the same keys: whether the keys come one at a time
// or all at once, faster than the window's timer, and however the game is
// left and taken up again on the way.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "fltk/harness.h"

using namespace mordavel::window_testing;

namespace {

// Seed 5's way through a kill (the button of the dead goes at the tick
// after the blow), two takes, a meal, the lists and a random encounter:
// fights, encounters and treasure all draw on the clock the ticks move.
const std::string kSeed = "5";
const std::vector<std::string> kKeys = {"3", "1", "1", "7", "7", "7", "7", "5", "c", "i", "s", "3"};

// What the terminal tells for kKeys, without its own lines: the choices it
// lists, and the line break it puts after a prompt that a list follows.
std::string terminalStory() {
  TempDir home("mordavel-terminal");
  Command game({MORDAVEL_TEXT_BINARY, "--seed", kSeed});
  game.env = keptEnvironment(home.path());
  game.env["HOME"] = home.path();
  game.unset = {"DISPLAY"};
  std::string typed;
  for (const std::string& key : kKeys) typed += key + "\n";
  const Finished played = mordavel::testing::run(game, typed);
  EXPECT_EQ(played.status, 0) << played.told();
  static const std::regex kChoices("Choices:\n([1-8icsrhv]:? [^\n]*\n)+");
  std::string story;
  auto at = played.out.cbegin();
  for (std::sregex_iterator list(played.out.begin(), played.out.end(), kChoices), end; list != end;
       ++list) {
    std::string told(at, (*list)[0].first);
    if (RunningGame::endsWith(told, kPrompt + "\n")) told.pop_back();
    story += told;
    at = (*list)[0].second;
  }
  return story + std::string(at, played.out.cend());
}

// One key, once the one before has told its whole turn.
void keyAfterKey(RunningGame& game, const std::string& key) {
  game.readAfter([&] { game.keys(key); },
                 [](const std::string& added) { return RunningGame::endsWith(added, kPrompt); });
}

// Keys in one go, with no pause between them, as fast as X delivers them.
void keysAtOnce(RunningGame& game, const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"xdotool", "mousemove", "--window",         game.window, "600",
                                   "286",     "key",       "--clearmodifiers", "--delay",   "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  run(args);
}

// The story once the game has told everything: read until it reads the
// same twice, ending in the prompt.
std::string settledStory(RunningGame& game) {
  std::string before, now = game.story();
  waitFor([&] {
    before = std::exchange(now, game.story());
    return now == before && RunningGame::endsWith(now, kPrompt);
  });
  return now;
}

std::vector<std::string> keysFrom(std::size_t first, std::size_t last) {
  return {kKeys.begin() + first, kKeys.begin() + last};
}

TEST(SeededWindow, TellsTheTerminalsStoryWhetherTheKeysComeOneByOneOrAllAtOnce) {
  const std::string expected = terminalStory();
  ASSERT_NE(expected.find("Fanatical fleshgorger is dead."), std::string::npos) << expected;
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "all at once" : "one by one");
    RunningGame game(RunningGame::Setup().arguments({"--seed", kSeed}));
    ASSERT_FALSE(game.window.empty());
    game.story();  // the window is up and answers
    if (atOnce)
      keysAtOnce(game, kKeys);
    else
      for (const std::string& key : kKeys) keyAfterKey(game, key);
    EXPECT_EQ(settledStory(game), expected);
    EXPECT_EQ(game.close(), 0);
  }
}

TEST(SeededWindow, AGameLeftAndTakenUpAgainTellsTheStoryOfOneUninterrupted) {
  const std::string expected = terminalStory();
  struct Case {
    const char* name;
    std::size_t leftAfter;  // keys
    bool leftAtOnce;        // Ctrl+Q sent with the keys, before the last one's tick is due
  };
  const Case cases[] = {
      {"closed once the turn is told", 4, false},
      {"Ctrl+Q right after the blow that kills", 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir kept("mordavel-kept");
    {
      RunningGame game(RunningGame::Setup().keptIn(kept.path()).arguments({"--seed", kSeed}));
      ASSERT_FALSE(game.window.empty());
      game.story();
      if (c.leftAtOnce) {
        std::vector<std::string> keys = keysFrom(0, c.leftAfter);
        keys.push_back("ctrl+q");
        EXPECT_EQ(game.close([&] { keysAtOnce(game, keys); }), 0);
      } else {
        for (const std::string& key : keysFrom(0, c.leftAfter)) keyAfterKey(game, key);
        EXPECT_EQ(game.close(), 0);
      }
    }
    // Taken up again without the seed: the kept game's clock goes on.
    RunningGame again(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(again.window.empty());
    again.story();
    for (const std::string& key : keysFrom(c.leftAfter, kKeys.size())) keyAfterKey(again, key);
    EXPECT_EQ(settledStory(again), expected);
    EXPECT_EQ(again.close(), 0);
  }
}

}  // namespace
