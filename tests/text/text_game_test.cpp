// Whole games typed into mordavel-text, told against the story the core
// writes on the recording platform for the same presses, the same seed and
// the same ticks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <utility>

#include "app/game.h"
#include "support/recording_platform.h"
#include "text/child.h"

namespace mordavel::text_testing {
namespace {

using mordavel::testing::RecordingPlatform;

// The clock --seed promises: it starts at the seed and moves 10 ms with
// every tick of the timer.
class TickedClock : public Chance {
 public:
  explicit TickedClock(std::uint32_t start) : now(start) {}
  std::uint32_t milliseconds() override { return now; }
  std::uint32_t now;
};

// The game on the recording platform, ticked as the window's timer would
// (before the first press and after every press), with what the terminal
// should print and keep in its transcript built beside it.
// Stands for the date in the terminal's lines (see withoutDates).
const std::string kDay = "YYYY-MM-DD";

// out with every date of a score line written as kDay.
std::string withoutDates(const std::string& out) {
  static const std::regex kDated("(Your best: [0-9]+ on )[0-9]{4}-[0-9]{2}-[0-9]{2};");
  return std::regex_replace(out, kDated, "$1" + kDay + ";");
}

class Oracle {
 public:
  explicit Oracle(std::uint32_t seed) : clock_(seed) {
    game_ = std::make_unique<Game>(platform, clock_);
    game_->app.Init();
    tick();
  }

  // Types the number of the action button with this label.
  bool choose(const std::string& label) {
    const auto shown = platform.buttons();
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (shown[i].label == label) {
        press(std::to_string(i + 1), shown[i].id);
        return true;
      }
    return false;
  }
  bool chooseStartingWith(const std::string& start) {
    for (const auto& button : platform.buttons())
      if (button.label.rfind(start, 0) == 0) return choose(button.label);
    return false;
  }
  // Types the letter of a fixed button.
  void choose(char key) {
    for (const Fixed& f : fixedButtons())
      if (f.letter == key) {
        EXPECT_TRUE(platform.isVisible(f.id)) << "pressing a hidden button: " << f.label;
        return press(std::string(1, key), f.id);
      }
    ADD_FAILURE() << "no button " << key;
  }
  void askForTheChoices() {
    type("?");
    list(true);
  }
  // Types a line that names no choice; the game answers with a reminder.
  void typeRefused(const std::string& line, const std::string& reminder) {
    type(line);
    show((atLineStart_ ? "" : "\n") + reminder + "\n");
  }
  void quit() {
    type("q");
    platform.send(Event::Kind::Close);
    show(platform.takeNewStory());
  }

  bool told(const std::string& text) const {
    return platform.story.find(text) != std::string::npos;
  }
  bool over() const { return platform.isVisible(widget::RestartGameBtn); }
  std::string finalScore() const {
    return std::to_string(game_->players.GetScore(game_->app.localPlayerID));
  }

  RecordingPlatform platform;
  std::string out, transcript, input;

 private:
  // A fixed button: its letter, and the word the short list gives it.
  struct Fixed {
    char letter;
    WidgetId id;
    std::string label, word;
  };
  std::vector<Fixed> fixedButtons() const {
    return {{'i', widget::InventoryBtn, "Show Inventory", "inventory"},
            {'c', widget::ConsumeBtn, "Consume", "consume"},
            {'s', widget::StatsBtn, "Show Stats", "stats"},
            {'r', widget::RestartGameBtn, "Restart Game", "restart"},
            {'h', widget::InstructionBtn, "Get Instructions", "instructions"},
            {'v', widget::VisitURLBtn, platform.visitLabel, "web site"}};
  }
  void press(const std::string& line, WidgetId id) {
    type(line);
    platform.press(id);
    tick();
  }
  void tick() {
    clock_.now += 10;
    const bool wasOver = over();
    platform.tick();
    show(platform.takeNewStory());
    // The terminal's own line at a game over: its place in the record of a
    // home of its own, where it is the only game.
    if (over() && !wasOver)
      show(std::string(atLineStart_ ? "" : "\n") + "Your best: " + finalScore() + " on " + kDay +
           "; this game: 1st of 1.\n");
    list(false);
  }
  void type(const std::string& line) {
    input += line + "\n";
    transcript += line + "\n";
  }
  void show(const std::string& text) {
    out += text;
    transcript += text;
    if (!text.empty()) atLineStart_ = text.back() == '\n';
  }
  // When they change, the choices are listed with the fixed buttons in one
  // short line; on ? every choice has a line of its own.
  void list(bool all) {
    std::string actions, fixedInShort, fixedInFull;
    int number = 0;
    for (const auto& button : platform.buttons())
      actions += std::to_string(++number) + ": " + button.label + "\n";
    for (const Fixed& f : fixedButtons())
      if (platform.isVisible(f.id)) {
        fixedInShort += (fixedInShort.empty() ? "" : ", ") + std::string(1, f.letter) + " " + f.word;
        fixedInFull += std::string(1, f.letter) + ": " + f.label + "\n";
      }
    const std::string before = atLineStart_ ? "" : "\n";
    if (all) return show(before + "Choices:\n" + actions + fixedInFull);
    // The keys that are no buttons close the short line.
    if (!fixedInShort.empty()) fixedInShort += ", m map, q quit";
    const std::string block = "Choices:\n" + actions + fixedInShort + "\n";
    if (block == listed_) return;
    listed_ = block;
    show(before + block);
  }

  TickedClock clock_;
  std::unique_ptr<Game> game_;
  bool atLineStart_ = true;
  std::string listed_;
};

const std::vector<std::string> kWayOut = {"Go East",  "Go South", "Go South", "Go East", "Go Up",
                                          "Go North", "Go East",  "Go South", "Go East", "Go North",
                                          "Go Down",  "Go South", "Go East"};

// Looks at the stats and the inventory, eats, and walks the long way out.
bool walkOut(Oracle& o) {
  o.choose('s');
  o.choose('i');
  o.choose('c');
  for (const std::string& step : kWayOut)
    if (o.over() || !o.choose(step)) return false;
  return o.told("YOU'VE DONE IT!!");
}

// Walks towards the dragon and fights whatever stands in the way.
bool fightToTheDeath(Oracle& o) {
  for (const std::string& step : kWayOut) {
    for (int round = 0; round < 20 && !o.over(); ++round)
      if (!o.chooseStartingWith("Fight the ")) break;
    if (o.over()) return o.told("You have died.");
    if (!o.choose(step)) return false;
  }
  return false;
}

// The first seed whose game the player plays to the ending wanted. The
// dice decide whether a walk gets through, so the seed is looked for
// rather than written down.
std::pair<std::uint32_t, std::unique_ptr<Oracle>> firstGame(
    const std::function<bool(Oracle&)>& play) {
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    auto o = std::make_unique<Oracle>(seed);
    if (play(*o)) return {seed, std::move(o)};
  }
  ADD_FAILURE() << "no seed from 1 to 2000 plays to this ending";
  return {0, std::make_unique<Oracle>(0)};
}

TEST(TextGame, AGameToTheExitTellsTheCoresStoryAndTheTranscriptKeepsTheSession) {
  auto [seed, o] = firstGame(walkOut);
  // Then a new game, a look at the choices and a step into it.
  o->choose('r');
  o->askForTheChoices();
  EXPECT_TRUE(o->choose("Go East"));
  o->quit();
  ASSERT_TRUE(o->told("GAME OVER\nRestart Game\n\nGame has been reset.\n\nMordavel, v1.0"));

  ScratchDir dir;
  const std::string transcript = dir.path() + "/session.txt";
  const Finished run =
      runText({"--seed", std::to_string(seed), "--transcript", transcript}, o->input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(withoutDates(run.out), o->out) << "seed " << seed << ", input:\n" << o->input;
  EXPECT_EQ(withoutDates(readFile(transcript)), o->transcript);
}

TEST(TextGame, AGameToADeathEndsWithTheInputAndTellsTheCoresStory) {
  auto [seed, o] = firstGame(fightToTheDeath);
  // The buttons a game over hides, and the action buttons it clears, are
  // no choices any more.
  for (const char* gone : {"i", "c", "s", "1"})
    o->typeRefused(gone, "Type r, h or v; ? lists the choices, m shows the map, q quits.");
  const Finished run = runText({"--seed=" + std::to_string(seed)}, o->input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(withoutDates(run.out), o->out) << "seed " << seed << ", input:\n" << o->input;
  // The game over stands where the window shows it: on the prompt's line.
  EXPECT_NE(run.out.find("WHAT DO YOU WANT TO DO? You have died."), std::string::npos);
  EXPECT_NE(withoutDates(run.out).find("GAME OVER\n\nYour best: " + o->finalScore() + " on " + kDay +
                                       "; this game: 1st of 1.\nChoices:\n"
                                       "r restart, h instructions, v web site, m map, q quit\nType r, h or v;"),
            std::string::npos);
}

TEST(TextGame, TheSameSeedAndInputTellTheSameStoryAndAnotherSeedAnother) {
  auto [seed, o] = firstGame(fightToTheDeath);
  const Finished first = runText({"--seed", std::to_string(seed)}, o->input);
  const Finished again = runText({"--seed", std::to_string(seed)}, o->input);
  const Finished other = runText({"--seed", std::to_string(seed + 1)}, o->input);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(first.out, again.out);
  EXPECT_NE(first.out, other.out);
}

}  // namespace
}  // namespace mordavel::text_testing
