// The kept game in the real window: closed, it comes back as it was with a
// notice that offers a new game; a finished game does not; the settings
// come back; the terminal goes on with the window's game and the other way
// round; a second copy keeps nothing.
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "fltk/harness.h"
#include "fltk/notice.h"

using namespace mordavel::window_testing;

namespace {

const std::string kGoesOn = " goes on.";
const std::string kEast = "You decide to go east.\n\n" + kHallway + "\n" + kPrompt;

// Every new game opens alike: the castle entrance has no dice in it. (Asked
// for first in a test: one game window at a time.)
const std::string& opening() {
  static const std::string text = [] {
    RunningGame fresh;
    const std::string story = fresh.story();
    fresh.close();
    return story;
  }();
  return text;
}

// Presses the notice's "New Game", beside its Close button.
void pressNewGame() {
  const std::string notice = visibleWindow("Mordavel: notice");
  ASSERT_FALSE(notice.empty()) << "no notice";
  // On top first: a click into the game window may have raised it over.
  const int height = geometry(notice)["HEIGHT"];
  run({"xdotool", "windowraise", notice, "mousemove", "--window", notice, "224",
       std::to_string(height - 21), "click", "1"});
}

// The terminal game on the folder a window game is kept in (keptIn), with
// that folder for its home.
Command terminalGame(const fs::path& folder, const std::vector<std::string>& args = {}) {
  Command game({MORDAVEL_TEXT_BINARY});
  game.args.insert(game.args.end(), args.begin(), args.end());
  game.env = keptEnvironment(folder);
  game.env["HOME"] = folder;
  game.unset = {"DISPLAY"};
  return game;
}

// The terminal game on the same kept folder, fed input to its end: what it
// wrote on stdout.
std::string terminal(const fs::path& folder, const std::string& input,
                     const std::vector<std::string>& args = {}) {
  const Finished played = mordavel::testing::run(terminalGame(folder, args), input);
  EXPECT_EQ(played.status, 0) << played.told();
  return played.out;
}

// The terminal's output without its own lines: what the game told.
std::string toldIn(const std::string& out) {
  static const std::regex kFrontEnd(
      "(^|\n)(Choices:\n([^\n]*: [^\n]*\n)*([icsrhv] [^\n]*\n)?|Your game from [^\n]*\n)");
  return std::regex_replace(out, kFrontEnd, "$1");
}

TEST(KeptWindow, AGameClosedComesBackAsItWasWithANoticeThatOffersANewGame) {
  const std::string fresh = opening();
  TempDir kept("mordavel-kept");
  std::string story;
  {
    RunningGame game(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(game.window.empty());
    ASSERT_EQ(game.pressAndRead(actionRow(0), kEast), kEast);
    story = game.story();
    EXPECT_EQ(game.close(), 0);
  }
  RunningGame again(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(again.window.empty());
  EXPECT_TRUE(noticeTells({"Your game from ", kGoesOn}));
  EXPECT_EQ(again.story(), story);
  const Screenshot shot(again.window, "kept_goes_on");
  ASSERT_TRUE(shot.ok());
  // In the hallway: "Go South" alone, the fixed buttons as in a game.
  EXPECT_TRUE(shot.buttonAt(actionRow(0))) << shot.path();
  EXPECT_TRUE(shot.plain(actionRow(1))) << shot.path();
  EXPECT_TRUE(shot.buttonAt(kConsume) && shot.buttonAt(kStats)) << shot.path();
  EXPECT_TRUE(shot.plain(kRestart)) << shot.path();

  // Its button: a new game, exactly as a fresh start shows it.
  pressNewGame();
  EXPECT_TRUE(waitFor([&] { return again.story() == fresh; })) << again.story();
  EXPECT_EQ(again.close(), 0);
  EXPECT_TRUE(fs::exists(kept.path() / "XDG_STATE_HOME/mordavel/backup/story"));
  EXPECT_EQ(again.output(), "");
}

TEST(KeptWindow, TheEndingSignalsKeepTheGameAsTheCloseDoes) {
  TempDir kept("mordavel-kept");
  RunningGame game(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(game.window.empty());
  ASSERT_EQ(game.pressAndRead(actionRow(0), kEast), kEast);
  kill(game.pid(), SIGTERM);
  ASSERT_TRUE(waitFor([&] { return game.ended(); })) << game.why();
  EXPECT_EQ(toldIn(terminal(kept.path(), "")).rfind(kEast, 0), 0u);
}

TEST(KeptWindow, AFinishedGameComesBackAsItEndedWithItsPlaceUntilItIsRestarted) {
  TempDir kept("mordavel-kept");
  std::string ended;
  {
    RunningGame game(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(game.window.empty());
    game.keys("ctrl+r");
    EXPECT_TRUE(noticeTells({"No finished games in the record yet."}));
    // The long way out (the rows of the movement buttons, which come
    // first), fighting nothing: it ends at the exit or in a death.
    // A death is told at the tick after the press that caused it.
    const int rows[] = {0, 0, 1, 1, 2, 0, 1, 1, 1, 0, 1, 1, 1};
    for (int row : rows) {
      if (game.story().find("GAME OVER") != std::string::npos) break;
      game.pressAndRead(actionRow(row), [](const std::string& added) {
        return added.find("GAME OVER") != std::string::npos ||
               RunningGame::endsWith(added, kPrompt);
      });
    }
    ASSERT_NE(game.story().find("GAME OVER"), std::string::npos) << game.story();
    EXPECT_TRUE(noticeTells({"Your best: ", "; this game: 1st of 1."}));
    game.keys("ctrl+r");
    EXPECT_TRUE(noticeTells({"1 game in the record; the best:\n1st: "}));
    ended = game.story();
    EXPECT_EQ(game.close(), 0);
  }
  RunningGame again(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(again.window.empty());
  EXPECT_EQ(again.story(), ended);
  EXPECT_TRUE(
      noticeTells({"Your game from ", " has ended.\n\nYour best: ", "; this game: 1st of 1."}));
  again.keys("r");
  EXPECT_TRUE(waitFor([&] {
    return again.story().find("Game has been reset.", ended.size()) != std::string::npos;
  })) << again.story().substr(ended.size());
  EXPECT_EQ(again.close(), 0);
  const std::string scores = terminal(kept.path(), "", {"--scores"});
  EXPECT_EQ(std::count(scores.begin(), scores.end(), '\n'), 2) << scores;
}

TEST(KeptWindow, TheTerminalGoesOnWithTheWindowsGameAndTheWindowWithTheTerminals) {
  const std::string fresh = opening();
  TempDir kept("mordavel-kept");
  const std::string played = terminal(kept.path(), "1\n", {"--seed", "5"});
  ASSERT_NE(played.find(kEast), std::string::npos) << played;
  RunningGame game(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(game.window.empty());
  EXPECT_TRUE(noticeTells({"Your game from ", kGoesOn}));
  // The terminal's story, in the hallway with its one way on.
  EXPECT_EQ(game.story(), fresh + kEast);
  const Screenshot shot(game.window, "kept_from_terminal");
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(shot.buttonAt(actionRow(0)) && shot.plain(actionRow(1))) << shot.path();

  const std::string south = game.pressAndRead(actionRow(0), [](const std::string& added) {
    return RunningGame::endsWith(added, kPrompt);
  });
  ASSERT_EQ(south.rfind("You go south.\n\n", 0), 0u) << south;
  EXPECT_EQ(game.close(), 0);
  const std::string after = terminal(kept.path(), "");
  EXPECT_EQ(after.rfind(south, 0), 0u) << after;
  EXPECT_NE(after.find("goes on; n starts a new game instead.\n"), std::string::npos) << after;
}

TEST(KeptWindow, ASecondCopyIsToldAndKeepsNothingOfItsOwn) {
  TempDir kept("mordavel-kept");
  RunningGame first(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(first.window.empty());
  ASSERT_EQ(first.pressAndRead(actionRow(0), kEast), kEast);
  {
    const std::string second = terminal(kept.path(), "1\n");
    EXPECT_NE(second.find("Mordavel is already running and keeps your game there: this game "
                          "will not be kept.\n"),
              std::string::npos)
        << second;
  }
  EXPECT_EQ(first.close(), 0);
  EXPECT_EQ(toldIn(terminal(kept.path(), "")).rfind(kEast, 0), 0u);

  // And the other way round: the terminal holds the game (its input
  // open), the window is told.
  const std::string fresh = opening();
  Process holder(terminalGame(kept.path()));
  holder.send("1\n");  // the hallway's one way on: kept at once
  ASSERT_TRUE(waitFor([&] {
    return readFile(kept.path() / "XDG_STATE_HOME/mordavel/game/story").find("You go south.") !=
           std::string::npos;
  }));
  {
    RunningGame second(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(second.window.empty());
    EXPECT_TRUE(noticeTells({"Mordavel is already running"}));
    EXPECT_EQ(second.story(), fresh);
    EXPECT_EQ(second.close(), 0);
  }
  const Finished held = holder.finish();
  EXPECT_EQ(held.status, 0) << held.told();
  EXPECT_EQ(toldIn(terminal(kept.path(), "")).rfind("You go south.", 0), 0u);
}

TEST(KeptWindow, ABrokenKeptGameIsToldMovedAsideAndANewGameBegins) {
  const std::string fresh = opening();
  TempDir kept("mordavel-kept");
  terminal(kept.path(), "1\n");
  const fs::path state = kept.path() / "XDG_STATE_HOME/mordavel/game/state";
  std::string bytes = readFile(state);
  ASSERT_GT(bytes.size(), 100u);
  bytes[bytes.size() / 2] ^= 0x20;
  std::ofstream(state, std::ios::binary | std::ios::trunc) << bytes;

  RunningGame game(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(game.window.empty());
  EXPECT_TRUE(noticeTells({"Your kept game could not be read (", "so a new game begins",
                           "game.broken-"}));
  EXPECT_EQ(game.story(), fresh);
  EXPECT_EQ(game.close(), 0);
}

// A file where a kept folder must be: CI runs as root, whom no mode keeps
// from writing, but nobody makes a folder through a file. Each case: the
// usual start, play goes on, the player is told once, where the case says,
// and everything the other folders keep is kept.
TEST(KeptWindow, AFolderThatCannotBeUsedIsToldOnceAndNothingElseIsLost) {
  const std::string fresh = opening();
  enum class Told { AtTheStart, OnStderr, AtTheGameOver };
  struct Case {
    const char* name;
    const char* file;  // in the way, under the kept folder
    Told when;
    const char* before;  // what is told, around the file's path
    const char* after;
  };
  const Case cases[] = {
      {"state", "XDG_STATE_HOME/mordavel", Told::AtTheStart, "Mordavel cannot keep your game (",
       " is not a folder): you can play, but this game will not be kept."},
      {"config", "XDG_CONFIG_HOME", Told::OnStderr,
       "mordavel: the window's settings were not kept: cannot make ",
       "/mordavel: Not a directory\n"},
      {"data", "XDG_DATA_HOME/mordavel", Told::AtTheGameOver, "Mordavel cannot keep your scores (",
       " is not a folder)."},
  };
  // Seed 1's way out of the castle, by the rows of its movement buttons.
  const int wayOut[] = {0, 0, 1, 1, 2, 0, 1, 1, 1, 0, 1, 1, 1};
  const auto step = [](RunningGame& game, int row) {
    return game.pressAndRead(actionRow(row), [](const std::string& added) {
      return added.find("GAME OVER") != std::string::npos || RunningGame::endsWith(added, kPrompt);
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir kept("mordavel-kept");
    const fs::path file = kept.path() / c.file;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "a file where a folder must be\n";
    const std::string told = c.before + file.string() + c.after;
    std::string story;
    {
      RunningGame game(RunningGame::Setup().keptIn(kept.path()).arguments({"--seed", "1"}));
      ASSERT_FALSE(game.window.empty());
      EXPECT_EQ(game.story(), fresh);
      if (c.when == Told::AtTheStart) {
        EXPECT_TRUE(noticeTells({told}));
        EXPECT_EQ(noticeText(), told);
        EXPECT_TRUE(Screenshot("root", "unusable_state_told").ok());
        closeNotice();
      }
      ASSERT_EQ(game.pressAndRead(actionRow(wayOut[0]), kEast), kEast);
      ASSERT_EQ(step(game, wayOut[1]).rfind("You go south.\n\n", 0), 0u);
      // Something for the settings to keep, twice: with the config folder
      // unusable, the second time after the first could not be written.
      game.keys("ctrl+plus");
      if (c.when == Told::OnStderr) {
        EXPECT_TRUE(waitFor([&] { return game.output().find(told) != std::string::npos; }))
            << game.output();
      }
      game.keys("ctrl+plus");
      story = game.story();
      const Screenshot shot(game.window, std::string("unusable_") + c.name);
      ASSERT_TRUE(shot.ok());
      EXPECT_EQ(noticeText(), "");
      EXPECT_EQ(game.close(), 0);
      EXPECT_EQ(game.output(), c.when == Told::OnStderr ? told : "");
    }
    if (c.when != Told::OnStderr) {
      EXPECT_NE(readFile(kept.path() / "XDG_CONFIG_HOME/mordavel/settings").find("\nzoom 2\n"),
                std::string::npos);
    }

    RunningGame again(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(again.window.empty());
    if (c.when == Told::AtTheStart) {
      EXPECT_TRUE(noticeTells({told}));
      EXPECT_EQ(again.story(), fresh);
      EXPECT_EQ(again.close(), 0);
      continue;
    }
    EXPECT_TRUE(noticeTells({"Your game from ", kGoesOn}));
    EXPECT_EQ(again.story(), story);
    closeNotice();
    if (c.when == Told::AtTheGameOver) {
      std::string added;
      for (std::size_t i = 2; i < std::size(wayOut); ++i) added = step(again, wayOut[i]);
      ASSERT_NE(added.find("GAME OVER"), std::string::npos) << again.story();
      EXPECT_TRUE(noticeTells({told}));
      EXPECT_EQ(noticeText(), told);
      EXPECT_TRUE(Screenshot("root", "unusable_data_told").ok());
    }
    EXPECT_EQ(again.close(), 0);
    EXPECT_EQ(again.output(), "");
  }
}

TEST(KeptWindow, TheTextSizeAndTheWindowsSizeAndPlaceComeBack) {
  TempDir kept("mordavel-kept");
  const fs::path settings = kept.path() / "XDG_CONFIG_HOME/mordavel/settings";
  std::map<std::string, int> place;
  {
    RunningGame game(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(game.window.empty());
    EXPECT_EQ(game.close(), 0);
    EXPECT_FALSE(fs::exists(settings)) << "written when nothing changed";
  }
  {
    RunningGame game(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(game.window.empty());
    run({"xdotool", "windowsize", game.window, "1000", "700", "windowmove", game.window, "20",
         "30"});
    game.keys("ctrl+plus ctrl+plus");
    ASSERT_TRUE(waitFor([&] { return geometry(game.window)["WIDTH"] == 1000; }));
    place = geometry(game.window);
    EXPECT_EQ(game.close(), 0);
    EXPECT_EQ(readFile(settings).rfind(
                  "# Mordavel's window as it was last left; delete this file to start afresh.\n"
                  "mordavel settings 1\nzoom 2\nwindow 1000x700+",
                  0),
              0u)
        << readFile(settings);
  }
  const auto written = fs::last_write_time(settings);
  const std::string keptText = readFile(settings);
  RunningGame again(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(again.window.empty());
  const auto now = geometry(again.window);
  for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) EXPECT_EQ(now.at(key), place.at(key)) << key;
  const Screenshot shot(again.window, "settings_came_back");
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(again.close(), 0);
  // Had the window not opened at the kept text size and place, it would
  // have written what it had at the close.
  EXPECT_EQ(fs::last_write_time(settings), written) << "written when nothing changed";
  EXPECT_EQ(readFile(settings), keptText);
  EXPECT_EQ(again.output(), "");
}

TEST(KeptWindow, SettingsThatCannotBeUsedGiveTheUsualStartToldOnlyOnStderr) {
  const std::string fresh = opening();
  const std::pair<std::string, std::string> cases[] = {
      {"mordavel settings 1\nzoom 1\nwindow 5000x4000+0+0\n",
       "mordavel: the window's kept size and place (5000x4000+0+0) do not fit the screen; it "
       "opens as usual\n"},
      {"not settings at all\n", "were not used (it is not a settings file)"},
  };
  for (const auto& [text, said] : cases) {
    TempDir kept("mordavel-kept");
    const fs::path settings = kept.path() / "XDG_CONFIG_HOME/mordavel/settings";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << text;
    RunningGame game(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(game.window.empty());
    const auto g = geometry(game.window);
    EXPECT_EQ(g.at("WIDTH"), 800);
    EXPECT_EQ(g.at("HEIGHT"), 600);
    EXPECT_EQ(game.story(), fresh);
    EXPECT_EQ(noticeText(), "");
    EXPECT_EQ(game.close(), 0);
    EXPECT_NE(game.output().find(said), std::string::npos) << game.output();
  }
}

}  // namespace
