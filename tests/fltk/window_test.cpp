// The real game in a real window: the built binary runs under its own Xvfb,
// xdotool presses its buttons, the story area is read back through the
// clipboard and screenshots show what is on screen.
#include <cstdlib>
#include <map>
#include <sstream>

#include "fltk/harness.h"
#include "fltk/notice.h"

using namespace mordavel::window_testing;

namespace {

bool hasGameOver(const std::string& text) { return text.find("GAME OVER\n") != std::string::npos; }

// Help, version and a bad argument are answered before any window opens.
TEST(GameWindow, TheCommandLineIsAnsweredWithoutAWindow) {
  TempDir home;
  const auto game = [&](std::vector<std::string> args) {
    Command command({MORDAVEL_BINARY});
    command.args.insert(command.args.end(), args.begin(), args.end());
    command.env = mordavel::testing::homeEnvironment(home.path());
    command.unset = {"DISPLAY"};
    return mordavel::testing::run(command);
  };
  const Finished help = game({"--help"});
  EXPECT_EQ(help.status, 0) << help.told();
  EXPECT_EQ(help.out.rfind("Usage: mordavel [--new] [--seed N]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("\nF1: these keys\n"), std::string::npos) << help.out;
  EXPECT_EQ(game({"-h"}).out, help.out);
  const Finished version = game({"--version"});
  EXPECT_EQ(version.status, 0) << version.told();
  EXPECT_EQ(version.out, "mordavel 1.0.0\n");
  struct Refused {
    std::vector<std::string> args;
    const char* told;
  };
  for (const Refused& r :
       {Refused{{"--seed", "1x"},
                "mordavel: --seed needs a whole number from 0 to 4294967295, not '1x'\n"},
        Refused{{"--", "--seed", "5"}, "mordavel: unexpected argument '--seed'\n"}}) {
    SCOPED_TRACE(r.args[0]);
    const Finished refused = game(r.args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, std::string(r.told) + "Try 'mordavel --help'.\n");
  }
}

// Without a display the game says so in its own words, with the exit
// status its --help and its manual page give, and touches nothing kept.
TEST(GameWindow, WithoutADisplayItSaysSoAndEndsWithItsOwnStatus) {
  // A display number nobody serves.
  int free = 4000;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free))) ++free;
  const std::string nobody = ":" + std::to_string(free);
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string told;
  };
  const std::string play = "; mordavel-text plays the game in a terminal\n";
  const Case cases[] = {
      {"none set", {}, "mordavel: no X display to open the window on (DISPLAY is not set)" + play},
      {"set, but nobody answers", {{"DISPLAY", nobody}},
       "mordavel: no X display to open the window on (none answers on DISPLAY=" + nobody + ")" +
           play},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    Command command({MORDAVEL_BINARY});
    command.env = mordavel::testing::homeEnvironment(home.path());
    command.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    for (const auto& [name, value] : c.env) command.env[name] = value;
    command.cwd = home.path();
    const Finished ran = mordavel::testing::run(command);
    EXPECT_EQ(ran.status, 4) << ran.told();
    EXPECT_EQ(ran.err, c.told);
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(fs::is_empty(home.path())) << "something was made in the home";
  }
  TempDir home;
  Command help({MORDAVEL_BINARY, "--help"});
  help.env = mordavel::testing::homeEnvironment(home.path());
  EXPECT_NE(mordavel::testing::run(help).out.find("4 when there\nis no X display"),
            std::string::npos);
  const std::string page = readFile(fs::path(MORDAVEL_SOURCE_DIR) / "docs/mordavel.6");
  EXPECT_NE(page.find("\n.B 4\nthere is no X display"), std::string::npos);
}

TEST(GameWindow, OpensWithTheStoryThePictureAndTheFixedButtonsInPlace) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty()) << "no window titled \"Mordavel, v1.0\"";
  EXPECT_EQ(trimmed(run({"xdotool", "getwindowname", game.window})), "Mordavel, v1.0");
  std::map<std::string, int> place = geometry(game.window);
  EXPECT_EQ(place["WIDTH"], 800);
  EXPECT_EQ(place["HEIGHT"], 600);
  // The game asks for no place (a window manager chooses one, as
  // window_manager_test.cpp shows); with none it stands in the screen's
  // top-left corner, FLTK keeping the room a title bar would take (one
  // pixel left, 20 above).
  EXPECT_LE(place["X"], 1);
  EXPECT_LE(place["Y"], 20);

  const std::string story = game.story();
  EXPECT_EQ(story.rfind("Mordavel, v1.0\n\nGAME INTRODUCTION\n\n", 0), 0u) << story;
  EXPECT_NE(story.find("\n\nAnd so your adventure begins...\n  You stand outside a forbidding "
                       "stone castle."),
            std::string::npos)
      << story;
  EXPECT_TRUE(RunningGame::endsWith(story, kPrompt)) << story;

  const Screenshot shot(game.window, "opening");
  ASSERT_TRUE(shot.ok()) << shot.path();
  struct Fixed {
    const char* name;
    Rect box;
  };
  for (const Fixed& f : {Fixed{"visit", kVisit}, Fixed{"Get Instructions", kInstructions},
                         Fixed{"Consume", kConsume}, Fixed{"Show Stats", kStats},
                         Fixed{"Show Inventory", kInventory}})
    EXPECT_TRUE(shot.buttonAt(f.box)) << f.name << " not where it belongs in " << shot.path();
  EXPECT_TRUE(shot.plain(kRestart)) << "\"Restart Game\" shows in " << shot.path();
  // Go East, Examine Sword, Take Sword, and nothing below them.
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(shot.buttonAt(actionRow(row))) << "action row " << row << " in " << shot.path();
  EXPECT_TRUE(shot.plain(actionRow(3))) << shot.path();
  // The castle entrance covers the whole panel, up to its four corners.
  const Rect& p = kPicture;
  const unsigned bg = shot.background();
  for (auto [x, y] : {std::pair{p.x, p.y}, std::pair{p.x + p.w - 1, p.y},
                      std::pair{p.x, p.y + p.h - 1}, std::pair{p.x + p.w - 1, p.y + p.h - 1}})
    EXPECT_NE(shot.pixel(x, y), bg) << "picture corner " << x << "," << y << " in " << shot.path();
  // ... and nothing of it spills past the panel.
  EXPECT_TRUE(shot.plain({p.x, p.y + p.h, p.w, 300 - (p.y + p.h)})) << shot.path();
  EXPECT_TRUE(shot.plain({p.x + p.w, 0, 800 - (p.x + p.w), p.y + p.h})) << shot.path();

  EXPECT_EQ(game.close(), 0);
}

TEST(GameWindow, ActionButtonsAppendTheirStory) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  struct Press {
    const char* button;
    Rect where;
    std::string appended;
  };
  const Press presses[] = {
      {"Take Sword", actionRow(2),
       "Take Sword\n\nYou took the Sword.\n\nThe Sword is now your primary weapon.\n\n" + kPrompt},
      {"Go East", actionRow(0), "You decide to go east.\n\n" + kHallway + "\n" + kPrompt},
  };
  for (const Press& p : presses)
    EXPECT_EQ(game.pressAndRead(p.where, p.appended), p.appended) << p.button;
  EXPECT_EQ(game.close(), 0);
}

TEST(GameWindow, VisitAndInstructionsGoToTheDesktopOpener) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::string before = game.story();
  game.press(kVisit);
  game.press(kInstructions);
  const std::string document =
      (fs::canonical(MORDAVEL_SOURCE_DIR) / "Mordavel_Readme.pdf").string();
  const std::string expected = "call: [https://mordavel.example.org]\ncall: [" + document + "]\n";
  waitFor([&] { return game.opened() == expected; });
  EXPECT_EQ(game.opened(), expected);
  // The openers have ended and the game has reaped them: no zombies left.
  EXPECT_TRUE(waitFor([&] { return game.children().empty(); })) << game.children();
  EXPECT_EQ(game.story(), before);
  EXPECT_EQ(game.close(), 0);
}

TEST(GameWindow, WithoutAnOpenerANoticeSaysWhatToInstallAndTheStoryStays) {
  RunningGame game(RunningGame::Setup().withoutOpener());  // an empty PATH
  ASSERT_FALSE(game.window.empty());
  const std::string before = game.story();
  game.press(kVisit);
  EXPECT_TRUE(noticeTells({"https://mordavel.example.org", "install xdg-utils"}));
  game.press(kInstructions);
  const std::string document =
      (fs::canonical(MORDAVEL_SOURCE_DIR) / "Mordavel_Readme.pdf").string();
  // The instructions are shown as text instead, in a notice of their own.
  EXPECT_TRUE(noticeTells({"install xdg-utils", document, "Instructions for the wanderer"},
                          kInstructionsNotice));
  // It stands over the picture, clear of the buttons.
  const Screenshot shot(game.window, "no_opener_notice");
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(shot.buttonAt(actionRow(0)) && shot.buttonAt(kInstructions)) << shot.path();
  EXPECT_EQ(game.story(), before);
  // The game goes on, and the notice does not keep it from ending.
  const std::string east = "You decide to go east.\n\n" + kHallway + "\n" + kPrompt;
  EXPECT_EQ(game.pressAndRead(actionRow(0), east), east);
  EXPECT_EQ(game.close(), 0);
  EXPECT_EQ(game.output(), "");
}

TEST(GameWindow, LeavingTheCastleEndsTheGameAndRestartBeginsANewOne) {
  // With this seed the dragon on the way only wounds: the walk reaches the
  // exit, as mordavel-text --seed 1 does with the same presses.
  RunningGame game(RunningGame::Setup().arguments({"--seed", "1"}));
  ASSERT_FALSE(game.window.empty());
  const std::string opening = game.story();
  const Screenshot start(game.window, "walk_start");
  ASSERT_TRUE(start.ok());

  // Movement buttons come first, north, south, east, west, up, down, so the
  // map tells each one's row whatever monsters turn up on the way.
  struct Step {
    int row;
    const char* move;
  };
  const Step walk[] = {
      {0, "You decide to go east.\n\n"},  // entrance -> Hallway
      {0, "You go south.\n\n"},           // -> Audience Chamber
      {1, "You go south.\n\n"},           // -> Great Hall
      {1, "You decide to go east.\n\n"},  // -> Inner Hallway
      {2, "Going up.\n\n"},               // -> Upper Hallway
      {0, "You proceed north.\n\n"},      // -> Master Chamber
      {1, "You decide to go east.\n\n"},  // -> Chambermaid Chamber, the dragon's
      {1, "You go south.\n\n"},           // -> Treasury
      {1, "You decide to go east.\n\n"},  // -> Courtyard, the spider
      {0, "You proceed north.\n\n"},      // -> the Lift
      {1, "Going down.\n\n"},             // -> Store Room
      {1, "You go south.\n\n"},           // -> Rear Vestibule
  };
  for (const Step& step : walk) {
    const std::string added = game.pressAndRead(actionRow(step.row), [](const std::string& added) {
      return hasGameOver(added) || RunningGame::endsWith(added, kPrompt);
    });
    ASSERT_EQ(added.rfind(step.move, 0), 0u) << "expected \"" << step.move << "\", got:\n" << added;
    ASSERT_FALSE(hasGameOver(added)) << added;
  }
  // The last step, east from the Rear Vestibule, is the way out.
  const std::string exitEnding =
      "You decide to go east.\n\nYOU'VE DONE IT!! That was the exit from the Castle. YOU HAVE "
      "SUCCEEDED. You managed to get out of the Castle. WELL DONE!\n\nYOU'VE DONE IT!! That was "
      "the exit from the Castle. YOU HAVE SUCCEEDED. You managed to get out of the Castle. WELL "
      "DONE!\n\nCongratulations! You have completed the game. Your final score is 10. Thanks for "
      "playing! Gameplay, other than the map, is auto-generated and different each time you play. "
      "So please play again. Please visit https://mordavel.example.org for more games and "
      "information.\n\nGAME OVER\n";
  EXPECT_EQ(game.pressAndRead(actionRow(1), exitEnding), exitEnding);

  // The game over's place in the record stands in a notice over the picture
  // until the player closes it.
  EXPECT_TRUE(noticeTells({"; this game: 1st of 1."}));
  closeNotice();
  const Screenshot over(game.window, "game_over");
  ASSERT_TRUE(over.ok());
  EXPECT_TRUE(over.buttonAt(kRestart)) << over.path();
  for (const Rect& gone : {kConsume, kStats, kInventory, actionRow(0)})
    EXPECT_TRUE(over.plain(gone)) << over.path();
  EXPECT_TRUE(over.buttonAt(kVisit) && over.buttonAt(kInstructions)) << over.path();
  // No room on the way has a picture of its own: the entrance stays.
  EXPECT_TRUE(over.same(start, kPicture)) << over.path() << " vs " << start.path();

  const std::string restart = "Restart Game\n\nGame has been reset.\n\n" + opening;
  EXPECT_EQ(game.pressAndRead(kRestart, restart), restart);
  const Screenshot again(game.window, "restarted");
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.plain(kRestart)) << again.path();
  // The restarted game shows the same picture.
  EXPECT_TRUE(again.same(start, kPicture)) << again.path() << " vs " << start.path();
  for (const Rect& back : {kConsume, kStats, kInventory, actionRow(0), actionRow(2)})
    EXPECT_TRUE(again.buttonAt(back)) << again.path();

  const std::string east = "You decide to go east.\n\n" + kHallway + "\n" + kPrompt;
  EXPECT_EQ(game.pressAndRead(actionRow(0), east), east);
  EXPECT_EQ(game.close(), 0);
}

}  // namespace
