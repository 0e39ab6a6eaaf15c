// Many whole games played by pressing whatever button is on screen, with
// real seeded dice: after every event the game must still hang together.
//
// The default run is short and seeded. The long run (at least a million
// presses over at least ten thousand games, meant for the sanitizer build)
// is asked for with MORDAVEL_RANDOM_PLAY=long; tools/random-play-long.sh
// runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>

#include "support/game_dump.h"
#include "support/play.h"

namespace mordavel {
namespace {

using testing::RecordingPlatform;
using testing::ScriptedChance;
using testing::buttonsOf;
using testing::stateOf;

// Real dice, seeded by the test, and a clock that moves on with every
// reading so fights are not all seeded alike. While a tape is laid, every
// draw is also written on it.
class SeededChance : public Chance {
 public:
  explicit SeededChance(std::uint32_t seed) : clock_(seed) {}
  std::uint32_t milliseconds() override { return clock_ += 7; }
  int Rand(int lo, int hi) override {
    const int r = Chance::Rand(lo, hi);
    if (tape) tape->push_back(r);
    return r;
  }
  std::deque<int>* tape = nullptr;

 private:
  std::uint32_t clock_;
};

// The platform of the tests, told when the whole story would be replaced:
// during play the story only ever grows.
class WatchedPlatform : public RecordingPlatform {
 public:
  void setStory(const std::string& text) override {
    ++replaced;
    RecordingPlatform::setStory(text);
  }
  int replaced = 0;
};

std::string labelFor(Game& g, const TActionData& r) {
  static const char* const moves[] = {"Go North", "Go South", "Go East",
                                      "Go West",  "Go Up",    "Go Down"};
  const std::string name = g.entities.GetName(r.target);
  switch (r.category) {
    case 1: case 2: case 3: case 4: case 5: case 6: return moves[r.category - 1];
    case 7: return "Examine " + name;
    case 8: return "Ask " + name;
    case 9: return "Fight the " + name;
    case 10: return "Take " + name;
    case 11: return "Use " + name;
    default: return "(category " + std::to_string(r.category) + ")";
  }
}

void expectConsistent(Game& g, RecordingPlatform& p) {
  // At most eight buttons, packed from row 0, one a row, each the button of
  // exactly one record in use that says the same, and back.
  const auto shown = p.buttons();
  ASSERT_LE(shown.size(), 8u);
  EXPECT_EQ(shown.size(), g.window.ChoiceBtnNum);
  std::set<WidgetId> inUse;
  for (const auto& r : g.window.actionRecords())
    if (r.btnGadgetID != widget::None) inUse.insert(r.btnGadgetID);
  EXPECT_EQ(inUse.size(), shown.size());
  for (std::size_t row = 0; row < shown.size(); ++row) {
    EXPECT_EQ(shown[row].row, static_cast<int>(row));
    EXPECT_EQ(inUse.count(shown[row].id), 1u) << "button without a record: " << shown[row].label;
  }
  for (const auto& r : g.window.actionRecords()) {
    if (r.btnGadgetID == widget::None) continue;
    std::string label;
    for (const auto& b : shown)
      if (b.id == r.btnGadgetID) label = b.label;
    EXPECT_EQ(label, labelFor(g, r));
    // Every button's target exists: a room for a move, an entity else.
    if (r.category >= 1 && r.category <= 6)
      EXPECT_NE(g.rooms.find(r.target), nullptr) << label;
    else
      EXPECT_NE(g.entities.GetEntityPtr(r.target), nullptr) << label;
  }

  std::set<std::int32_t> ids;
  for (const auto& e : g.entities.entities()) {
    EXPECT_TRUE(ids.insert(e.id).second) << "entity id used twice: " << e.id;
    EXPECT_GE(e.hp, 0) << e.name;
    EXPECT_LE(e.hp, 7) << e.name;
  }
  for (const auto& line : g.inventory.lines()) EXPECT_GE(line.qty, 0);

  // Between games only the restart and the two openers can be pressed.
  const bool over = p.isVisible(widget::RestartGameBtn);
  EXPECT_EQ(over, g.app.gameEnded);
  EXPECT_NE(over, p.isVisible(widget::ConsumeBtn));
  EXPECT_NE(over, p.isVisible(widget::StatsBtn));
  EXPECT_NE(over, p.isVisible(widget::InventoryBtn));
  if (over) {
    EXPECT_TRUE(shown.empty());
  }
}

struct Tally {
  long presses = 0;
  long games = 0;  // played to their game over
};

// The game-over texts: one per game, nothing else in that event.
bool isGameOver(const std::string& told, int& score) {
  static const std::regex died("You have died\\. Your final score is (-?[0-9]+)\\.[^]*");
  static const std::regex escaped("YOU'VE DONE IT!![^]*?Your final score is (-?[0-9]+)\\.[^]*");
  std::smatch m;
  if (!std::regex_match(told, m, died) && !std::regex_match(told, m, escaped)) return false;
  score = std::stoi(m[1]);
  return told == testing::deathText(score) || told == testing::exitText(score);
}

const std::string kRestarted = "Restart Game\n\nGame has been reset.\n\n";

// Plays one seeded run of `presses` presses, restarting after every game
// over, and checks the game after every event.
void playSeed(std::uint32_t seed, long presses, Tally& tally) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  WatchedPlatform platform;
  SeededChance chance(seed);
  Game game(platform, chance);
  game.app.Init();
  std::mt19937 pick(seed);
  const std::string opening = platform.story;
  std::size_t told = platform.story.size();
  bool over = false;
  // What the previous event wrote: the story only grows.
  auto newStory = [&] {
    EXPECT_EQ(platform.replaced, 0) << "the story was replaced";
    EXPECT_GE(platform.story.size(), told) << "the story shrank";
    const std::string added = platform.story.substr(std::min(told, platform.story.size()));
    told = platform.story.size();
    return added;
  };

  for (long turn = 0; turn < presses; ++turn) {
    platform.tick();
    const std::string afterTick = newStory();
    if (!over && game.app.gameEnded) {
      int score = -1;
      EXPECT_TRUE(isGameOver(afterTick, score)) << "the game over wrote:\n" << afterTick;
      EXPECT_GE(score, 0);
      EXPECT_EQ(score, game.players.GetScore(game.app.localPlayerID));
      over = true;
      ++tally.games;
    } else {
      EXPECT_EQ(afterTick.find("GAME OVER"), std::string::npos) << afterTick;
      if (over) {
        EXPECT_EQ(afterTick, "") << "written after the game over";
      }
    }
    if (!over) {
      // The buttons are what a fresh rebuild for this room makes.
      const std::string shown = buttonsOf(game, platform);
      game.window.UpdateHints();
      EXPECT_EQ(buttonsOf(game, platform), shown) << "in room " << game.app.currentRm;
    }
    expectConsistent(game, platform);

    std::vector<WidgetId> pressable;
    for (const auto& b : platform.buttons()) pressable.push_back(b.id);
    for (WidgetId w : {widget::ConsumeBtn, widget::StatsBtn, widget::InventoryBtn,
                       widget::RestartGameBtn})
      if (platform.isVisible(w)) pressable.push_back(w);
    const WidgetId w = pressable[pick() % pressable.size()];
    std::deque<int> draws;
    chance.tape = &draws;
    platform.press(w);
    chance.tape = nullptr;
    ++tally.presses;

    const std::string afterPress = newStory();
    if (w == widget::RestartGameBtn) {
      ASSERT_TRUE(over) << "a restart offered during a game";
      ASSERT_EQ(afterPress.compare(0, kRestarted.size(), kRestarted), 0) << afterPress;
      // The new game is a fresh game's, given the draws the restart made.
      WatchedPlatform freshPlatform;
      ScriptedChance freshChance(draws);
      Game fresh(freshPlatform, freshChance);
      fresh.app.Init();
      EXPECT_EQ(afterPress.substr(kRestarted.size()), freshPlatform.story);
      EXPECT_EQ(stateOf(game, platform), stateOf(fresh, freshPlatform));
      over = false;
    } else {
      EXPECT_EQ(afterPress.find("GAME OVER"), std::string::npos) << afterPress;
      if (over) {
        EXPECT_EQ(afterPress, "") << "written after the game over";
      }
    }
    expectConsistent(game, platform);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(platform.story.compare(0, opening.size(), opening), 0);
}

TEST(RandomPlay, ThousandsOfPressesKeepTheGameWhole) {
  const char* mode = std::getenv("MORDAVEL_RANDOM_PLAY");
  const bool longRun = mode != nullptr && std::string(mode) == "long";
  const long pressesPerSeed = longRun ? 2000 : 400;
  // The long run stops as soon as it has played enough; the bound on its
  // seeds only keeps a game that never ends from running for ever.
  const std::uint32_t seeds = longRun ? 20000 : 60;
  const long wantPresses = 1000000, wantGames = 10000;

  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  std::uint32_t seed = 1;
  for (; seed <= seeds; ++seed) {
    playSeed(seed, pressesPerSeed, tally);
    if (::testing::Test::HasFailure()) return;
    if (longRun && tally.presses >= wantPresses && tally.games >= wantGames) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("random play: %ld presses over %ld games (%u seeds) in %.1f s, %.0f presses/s\n",
              tally.presses, tally.games, std::min(seed, seeds), seconds,
              tally.presses / seconds);
  EXPECT_GT(tally.games, 0) << "no game was played to its end";
  if (longRun) {
    EXPECT_GE(tally.presses, wantPresses);
    EXPECT_GE(tally.games, wantGames);
  }
}

}  // namespace
}  // namespace mordavel
