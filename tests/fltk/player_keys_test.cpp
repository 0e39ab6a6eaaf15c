// The keys players expect, in the real window: the terminal's letters on
// the fixed buttons (also under an eighth row of action buttons, and not
// on a hidden one), F1 for the keys, Ctrl+N for a new game, Ctrl+Q to
// leave, a focus that shows, and an opener that fails told in a notice.
// What only a window manager does is in window_manager_test.cpp.
#include <string>
#include <vector>

#include "fltk/harness.h"
#include "fltk/notice.h"

using namespace mordavel::window_testing;

namespace {

const std::string kGoEast = "You decide to go east.\n\n" + kHallway + "\n" + kPrompt;
const std::string kTakeSword =
    "Take Sword\n\nYou took the Sword.\n\nThe Sword is now your primary weapon.\n\n" + kPrompt;
const std::string kInventoryShown =
    "Show Inventory\n\nItems in Inventory for Player:\n  10 Food\n\n" + kPrompt;
const std::string kConsumeRefused =
    "Eat food\n\nYou decide to consume some of your food. Although the food appears appetizing, "
    "you are not wounded or fatigued, so you decide not to eat any food.\n\n" +
    kPrompt;
const std::string kStatsAtStart =
    "Get stats\n\nYour wound level is not wounded. You have 0 treasure. Your provisions sack "
    "holds 10 units of food. Your primary weapon is none. Your armor is none.\n\n" +
    kPrompt;
const std::string kSite = "https://mordavel.example.org";

std::string document() {
  return (fs::canonical(MORDAVEL_SOURCE_DIR) / "Mordavel_Readme.pdf").string();
}

TEST(FixedKeys, EachLetterPressesItsButtonAsAClickOnItWould) {
  struct Case {
    const char* keys;
    Rect button;
    std::string appended;  // by the key, then again by the click
    std::string opened;    // what the opener was asked for, each time
  };
  const Case cases[] = {
      {"i", kInventory, kInventoryShown, ""},
      {"c", kConsume, kConsumeRefused, ""},
      {"s", kStats, kStatsAtStart, ""},
      {"shift+s", kStats, kStatsAtStart, ""},  // Caps Lock or Shift: the same letter
      {"h", kInstructions, "", "call: [" + document() + "]\n"},
      {"v", kVisit, "", "call: [" + kSite + "]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunningGame game;
    ASSERT_FALSE(game.window.empty());
    if (c.opened.empty()) {
      EXPECT_EQ(game.keysAndRead(c.keys, c.appended), c.appended);
      EXPECT_EQ(game.pressAndRead(c.button, c.appended), c.appended);
    } else {
      const std::string before = game.story();
      game.keys(c.keys);
      EXPECT_TRUE(waitFor([&] { return game.opened() == c.opened; })) << game.opened();
      game.press(c.button);
      EXPECT_TRUE(waitFor([&] { return game.opened() == c.opened + c.opened; })) << game.opened();
      EXPECT_EQ(game.story(), before);
    }
    EXPECT_EQ(game.close(), 0);
  }
}

TEST(FixedKeys, AHiddenButtonCannotBePressed) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  // "Restart Game" is hidden while a game is under way: r does nothing, and
  // the key after it is the first thing the story tells.
  EXPECT_EQ(game.keysAndRead("r R 1", kGoEast), kGoEast);
  EXPECT_EQ(game.opened(), "");
  EXPECT_EQ(game.close(), 0);
}

TEST(HelpKey, F1ListsEveryKeyInANoticeAndTouchesNothingElse) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::string before = game.story();
  game.keys("F1");
  EXPECT_TRUE(noticeTells({"1 to 8: the action buttons", "i, c, s: Show Inventory, Consume",
                           "r: Restart Game", "h, v: Get Instructions, Visit",
                           "m: the map of the castle, or the picture again",
                           "Tab, Shift+Tab, Up, Down", "Enter, Space", "Ctrl+plus, Ctrl+minus",
                           "Ctrl+S", "Ctrl+N", "F11", "Ctrl+Q", "F1: these keys"}));
  // For the eye: every line shows, none cut off.
  const std::string notice = visibleWindow("Mordavel: notice");
  Screenshot shot(notice, "keys_notice");
  EXPECT_TRUE(waitFor([&] { return (shot = Screenshot(notice, "keys_notice")).ok(); }))
      << shot.path();
  EXPECT_EQ(game.story(), before);
  EXPECT_EQ(game.opened(), "");
  EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
  EXPECT_EQ(game.close(), 0);
}

TEST(LeaveKey, CtrlQEndsTheGameAsTheWindowsCloseDoes) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  EXPECT_EQ(game.close([&] { game.keys("ctrl+q"); }), 0);
  EXPECT_EQ(game.output(), "");
}

// The question asked before a game under way is left for a new one.
std::string question() { return visibleWindow("Mordavel: new game"); }

TEST(NewGame, CtrlNAsksFirstAndOnlyYesStartsAFreshGame) {
  struct Case {
    const char* answer;
    bool anew;
  };
  const Case cases[] = {
      {"Return", false},      // No has the focus at first
      {"space", false},       //
      {"Escape", false},      //
      {"n", false},           //
      {"Tab Return", true},   // Tab goes to Yes
      {"Tab space", true},    //
      {"y", true},            //
      {"Tab Tab Return", false},  // and round to No again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    RunningGame game;
    ASSERT_FALSE(game.window.empty());
    const std::string opening = game.story();
    EXPECT_EQ(game.keysAndRead("3", kTakeSword), kTakeSword);
    const std::string played = game.story();

    game.keys("ctrl+n");
    ASSERT_TRUE(waitFor([] { return !question().empty(); })) << "no question";
    if (c.answer == std::string("Return")) {
      // For the eye: the question, No marked as the default.
      const std::string asked = question();
      Screenshot shot(asked, "new_game_question");
      EXPECT_TRUE(waitFor([&] { return (shot = Screenshot(asked, "new_game_question")).ok(); }));
    }
    // While it asks, the game takes no keys.
    game.keys("1");
    game.keys(c.answer);
    EXPECT_TRUE(waitFor([] { return question().empty(); })) << "the question stayed";

    if (c.anew) {
      // Exactly what a fresh start shows: its story alone, its buttons.
      EXPECT_TRUE(waitFor([&] { return game.story() == opening; })) << game.story();
      const Screenshot shot(game.window, "new_game_started");
      ASSERT_TRUE(shot.ok());
      for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(shot.buttonAt(actionRow(row))) << row << " in " << shot.path();
      EXPECT_TRUE(shot.plain(actionRow(3))) << shot.path();
      EXPECT_TRUE(shot.plain(kRestart)) << shot.path();
      for (const Rect& r : {kConsume, kStats, kInventory, kVisit, kInstructions})
        EXPECT_TRUE(shot.buttonAt(r)) << shot.path();
      // The sword lies there again.
      EXPECT_EQ(game.keysAndRead("3", kTakeSword), kTakeSword);
    } else {
      EXPECT_EQ(game.story(), played);
      EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
      if (c.answer == std::string("Return")) {
        const Screenshot shot(game.window, "new_game_declined");  // for the eye
        EXPECT_TRUE(shot.ok());
      }
    }
    EXPECT_EQ(game.close(), 0);
  }
}

// The selection colour FLTK gives the ring around the focused button.
constexpr unsigned kRing = 0x000080;

// A solid ring two pixels wide, three pixels inside the button's edges
// (FLTK's dotted outline lies just outside it).
bool ringed(const Screenshot& shot, const Rect& b) {
  for (const int x : {b.x + 3, b.x + 4, b.x + b.w - 4, b.x + b.w - 5})
    if (shot.pixel(x, b.cy()) != kRing) return false;
  return shot.pixel(b.cx(), b.y + 3) == kRing && shot.pixel(b.cx(), b.y + b.h - 4) == kRing;
}

TEST(Focus, TheFocusedButtonWearsARingTheOthersDoNot) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::vector<Rect> buttons = {actionRow(0), actionRow(1), actionRow(2), kConsume,
                                     kStats,       kInventory,   kVisit,       kInstructions};
  // A click into the story area takes the focus there; from there Tab goes
  // round the buttons in this order.
  for (std::size_t focused = 0; focused < buttons.size(); ++focused) {
    SCOPED_TRACE(focused);
    game.click(kStory.cx(), kStory.cy());
    std::string tabs;
    for (std::size_t i = 0; i <= focused; ++i) tabs += " Tab";
    game.keys(tabs);
    Screenshot shot(game.window, "focus_ring");
    EXPECT_TRUE(waitFor([&] {
      shot = Screenshot(game.window, "focus_ring");
      return shot.ok() && ringed(shot, buttons[focused]);
    })) << shot.path();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (i == focused) continue;
      EXPECT_FALSE(ringed(shot, buttons[i])) << "button " << i << " in " << shot.path();
    }
  }
  EXPECT_EQ(game.close(), 0);
}

// A fake opener that waits for the test's word and then fails as xdg-open
// does with no program for the file (exit status 3).
TEST(FailingOpener, IsToldInANoticeWithThePathAndNeitherStopsTheGameNorTouchesTheStory) {
  struct Case {
    const char* key;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"h",
       {"Could not open Mordavel_Readme.pdf: no program to open it is set up on this desktop "
        "(xdg-open exit status 3).",
        "The document is here:\n" + document()}},
      {"v",
       {"Could not open " + kSite +
        ": no program to open it is set up on this desktop (xdg-open exit status 3)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    RunningGame game(RunningGame::Setup().withOpener(Opener::Failing));
    ASSERT_FALSE(game.window.empty());
    const std::string before = game.story();
    game.keys(c.key);
    ASSERT_TRUE(waitFor([&] { return !game.opened().empty(); }));
    // The opener is still running: the game goes on meanwhile.
    EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
    EXPECT_EQ(visibleWindow("Mordavel: notice"), "");
    game.releaseOpener();
    EXPECT_TRUE(noticeTells(c.told));
    if (c.key == std::string("h")) {
      const std::string notice = visibleWindow("Mordavel: notice");
      Screenshot shot(notice, "failing_opener_notice");
      EXPECT_TRUE(waitFor([&] { return (shot = Screenshot(notice, "failing_opener_notice")).ok(); }));
    }
    EXPECT_EQ(game.story(), before + kGoEast);
    // Reaped: no zombie left behind.
    EXPECT_TRUE(waitFor([&] { return game.children().empty(); })) << game.children();
    EXPECT_EQ(game.close(), 0);
  }
}

// Seeded games (--seed N): the same presses, one at a time, give the same
// dice as mordavel-text --seed N.
std::string pressOne(RunningGame& game, const std::string& key) {
  return game.readAfter([&] { game.keys(key); }, [](const std::string& added) {
    return RunningGame::endsWith(added, kPrompt) || added.find("GAME OVER\n") != std::string::npos;
  });
}

TEST(FixedKeys, PressTheButtonsAnEighthActionRowCovers) {
  // With seed 50, four steps bring the player to a room with eight actions:
  // the eighth row lies over Consume, Show Stats and Show Inventory.
  RunningGame game(RunningGame::Setup().arguments({"--seed", "50"}));
  ASSERT_FALSE(game.window.empty());
  for (int step = 0; step < 4; ++step) ASSERT_FALSE(pressOne(game, "1").empty()) << step;
  Screenshot shot(game.window, "eighth_row");
  ASSERT_TRUE(waitFor([&] {
    shot = Screenshot(game.window, "eighth_row");
    return shot.ok() && shot.buttonAt(actionRow(7));
  })) << shot.path();
  // A click where Consume stands presses the action button over it.
  const std::string clicked = game.pressAndRead(kConsume, [](const std::string& added) {
    return RunningGame::endsWith(added, kPrompt);
  });
  EXPECT_NE(clicked.find("Devastating Earth-Dragon"), std::string::npos) << clicked;
  EXPECT_EQ(clicked.find("Eat food"), std::string::npos) << clicked;
  // The letters reach the buttons underneath.
  struct Case {
    const char* key;
    const char* begins;
  };
  const Case cases[] = {
      {"c", "Eat food\n\nYou decide to consume some of your food. "},
      {"s", "Get stats\n\nYour wound level is "},
      {"i", "Show Inventory\n\nItems in Inventory for Player:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string added = pressOne(game, c.key);
    EXPECT_EQ(added.rfind(c.begins, 0), 0u) << added;
    EXPECT_TRUE(RunningGame::endsWith(added, kPrompt)) << added;
  }
  EXPECT_EQ(game.close(), 0);
}

// The keys that walk seed 1's game out of the castle.
const char* const kWayOut[] = {"1", "1", "2", "2", "3", "1", "2", "2", "2", "1", "2", "2", "2"};

TEST(FixedKeys, OnceTheGameIsOverOnlyRestartAndTheOpenersAnswer) {
  RunningGame game(RunningGame::Setup().arguments({"--seed", "1"}));
  ASSERT_FALSE(game.window.empty());
  const std::string opening = game.story();
  for (const char* key : kWayOut) pressOne(game, key);
  const std::string over = game.story();
  ASSERT_NE(over.find("GAME OVER\n"), std::string::npos) << over;
  // Consume, Show Stats and Show Inventory are hidden: their letters do
  // nothing, and r, the one fixed button shown besides the openers, restarts.
  const std::string restarted = "Restart Game\n\nGame has been reset.\n\n" + opening;
  EXPECT_EQ(game.keysAndRead("i c s r", restarted), restarted);
  EXPECT_EQ(game.close(), 0);
}

TEST(NewGame, OnceTheGameIsOverCtrlNStartsAtOnceWithAFreshStory) {
  RunningGame game(RunningGame::Setup().arguments({"--seed", "1"}));
  ASSERT_FALSE(game.window.empty());
  const std::string opening = game.story();
  for (const char* key : kWayOut) pressOne(game, key);
  ASSERT_NE(game.story().find("GAME OVER\n"), std::string::npos);
  game.keys("ctrl+n");
  // No question: the story holds a fresh start's introduction alone.
  EXPECT_TRUE(waitFor([&] { return game.story() == opening; })) << game.story();
  EXPECT_EQ(question(), "");
  EXPECT_EQ(game.keysAndRead("3", kTakeSword), kTakeSword);
  EXPECT_EQ(game.close(), 0);
}

}  // namespace
