// Playing by keyboard and reading in comfort, in the real window: number
// keys, arrows, Tab, Enter and Space, the focus after a rebuild, the story's
// zoom, a window that grows, and the transcript saved with Ctrl+S.
#include <fstream>
#include <regex>
#include <vector>

#include "fltk/harness.h"
#include "fltk/notice.h"

using namespace mordavel::window_testing;

namespace {

const std::string kGoEast = "You decide to go east.\n\n" + kHallway + "\n" + kPrompt;
const std::string kExamineSword =
    "\n\nYou decide to examine the Sword.\n\nIt is a short sword. Damage rating is 1D+2.\n\n" +
    kPrompt;
const std::string kTakeSword =
    "Take Sword\n\nYou took the Sword.\n\nThe Sword is now your primary weapon.\n\n" + kPrompt;

// A screenshot once the game has handled every key and click sent before:
// the story is read (the game answers the clipboard only after the earlier
// events), and the selection that reading makes is let go of again (the
// page shows no colour but the selection's).
bool highlighted(const Screenshot& shot, const Rect& story) {
  for (int y = story.y + 2; y < story.y + story.h - 2; ++y)
    for (int x = story.x + 2; x < story.x + story.w - 20; ++x) {
      const unsigned p = shot.pixel(x, y);
      if ((p >> 16) != (p & 0xFF)) return true;
    }
  return false;
}
Screenshot settled(RunningGame& game, const std::string& name, const Rect& story = kStory) {
  game.story();
  Screenshot shot(game.window, name);
  waitFor([&] {
    shot = Screenshot(game.window, name);
    return shot.ok() && !highlighted(shot, story);
  });
  return shot;
}

TEST(Keys, ArrowsTabEnterAndSpacePressTheFocusedButton) {
  // A new game has the focus on its first action button; a case that
  // starts in the story area clicks into it first, as a player would.
  struct Case {
    const char* keys;
    std::string appended;
    bool fromStory = false;
  };
  const Case cases[] = {
      {"Down Down Return", kTakeSword},
      {"Up KP_Enter", kTakeSword},  // from the first button up to the last
      {"Down space", kExamineSword},
      // Back round the fixed buttons; Up from outside the column goes to its foot.
      {"shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Up Return", kTakeSword},
      // A rebuild puts the focus on the first action button.
      {"3 Return", kTakeSword + kGoEast},
      // No button in those rows: nothing happens, and 1 is Go East.
      {"4 5 6 7 8 KP_4 KP_8 9 1", kGoEast},
      // From the story area, Tab goes to the first action button.
      {"Tab Down Down Return", kTakeSword, true},
      // Nothing to type in: letters, Enter and Space in the story do nothing.
      {"a b Return space BackSpace Left Right Escape KP_1", kGoEast, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunningGame game;
    ASSERT_FALSE(game.window.empty());
    if (c.fromStory) game.click(kStory.cx(), kStory.cy());
    EXPECT_EQ(game.keysAndRead(c.keys, c.appended), c.appended);
    EXPECT_EQ(game.close(), 0);  // Escape did not end the game
  }
}

TEST(Keys, AFixedButtonKeepsTheFocusOnceItIsPressed) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::string before = game.story();
  // Shift+Tab from the first action button goes round to the last of the
  // fixed buttons.
  game.keys("shift+Tab Return Return");
  const std::string document =
      (fs::canonical(MORDAVEL_SOURCE_DIR) / "Mordavel_Readme.pdf").string();
  const std::string twice = "call: [" + document + "]\ncall: [" + document + "]\n";
  EXPECT_TRUE(waitFor([&] { return game.opened() == twice; })) << game.opened();
  EXPECT_EQ(focusedButton(game.window), kInstructions);
  EXPECT_EQ(game.story(), before);
  EXPECT_EQ(game.close(), 0);
}

TEST(Keys, AWholeGameIsPlayedWithNumberKeysAndTheEndingLeavesTheFocusOnRestart) {
  // The way out, as rows of the movement buttons (north, south, east, west,
  // up, down come first); with this seed the monsters on the way let the
  // player through.
  RunningGame game(RunningGame::Setup().arguments({"--seed", "1"}));
  ASSERT_FALSE(game.window.empty());
  const std::string opening = game.story();
  struct Step {
    int row;
    const char* move;
  };
  const Step walk[] = {
      {0, "You decide to go east.\n\n"}, {0, "You go south.\n\n"},
      {1, "You go south.\n\n"},          {1, "You decide to go east.\n\n"},
      {2, "Going up.\n\n"},              {0, "You proceed north.\n\n"},
      {1, "You decide to go east.\n\n"}, {1, "You go south.\n\n"},
      {1, "You decide to go east.\n\n"}, {0, "You proceed north.\n\n"},
      {1, "Going down.\n\n"},            {1, "You go south.\n\n"},
  };
  auto over = [](const std::string& text) { return text.find("GAME OVER\n") != std::string::npos; };
  for (const Step& step : walk) {
    const std::string added = game.readAfter([&] { game.keys(std::to_string(step.row + 1)); },
                                             [&](const std::string& added) {
                                               return over(added) ||
                                                      RunningGame::endsWith(added, kPrompt);
                                             });
    ASSERT_EQ(added.rfind(step.move, 0), 0u) << "after key " << step.row + 1 << ":\n" << added;
    ASSERT_FALSE(over(added)) << added;
  }
  // The last step, east, is the way out: the ending shows "Restart Game"
  // on screen, with the focus on it.
  game.keys("2");
  EXPECT_TRUE(waitFor([&] {
    const Screenshot shot(game.window, "keys_game_over");
    return shot.ok() && shot.buttonAt(kRestart) && shot.plain(actionRow(0));
  }));
  EXPECT_EQ(focusedButton(game.window), kRestart);
  const std::string told = game.story();
  EXPECT_TRUE(RunningGame::endsWith(told, "GAME OVER\n")) << told;
  const std::string restart = "Restart Game\n\nGame has been reset.\n\n" + opening;
  EXPECT_EQ(game.keysAndRead("Return", restart), restart);
  EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
  EXPECT_EQ(game.close(), 0);
}

TEST(Zoom, TheStoryGrowsAndShrinksWithItsEndInViewAndNothingLost) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::string text = game.story();
  const Screenshot opening = settled(game, "zoom_default");
  ASSERT_TRUE(opening.ok());
  const Ink promptAt10 = lowestLine(opening, kStory);

  // Seven steps up from 10: the largest size, 24 or more.
  game.keys("ctrl+plus ctrl+plus ctrl+equal ctrl+equal ctrl+KP_Add ctrl+KP_Add ctrl+plus");
  EXPECT_EQ(game.story(), text);
  const Screenshot large = settled(game, "zoom_large");
  ASSERT_TRUE(large.ok());
  const Ink lowest = lowestLine(large, kStory);
  EXPECT_GE(lowest.last - lowest.first, 2 * (promptAt10.last - promptAt10.first))
      << large.path() << " vs " << opening.path();

  // The lowest line on screen is the prompt that ends the story: an action
  // appended now ends with the same prompt, brought into view by the append.
  EXPECT_EQ(game.keysAndRead("2", kExamineSword), kExamineSword);
  const Screenshot appended = settled(game, "zoom_appended");
  ASSERT_TRUE(appended.ok());
  EXPECT_TRUE(sameLine(large, lowest, appended, lowestLine(appended, kStory), kStory))
      << large.path() << " vs " << appended.path();

  // Ctrl+minus goes back a step at a time, never below the default, and
  // Ctrl+0 at once; the story area then looks as it did with this text.
  game.keys("ctrl+minus ctrl+KP_Subtract ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus "
             "ctrl+minus ctrl+minus");
  const Screenshot back = settled(game, "zoom_back");
  game.keys("ctrl+plus ctrl+plus ctrl+0");
  const Screenshot reset = settled(game, "zoom_reset");
  ASSERT_TRUE(back.ok() && reset.ok());
  EXPECT_TRUE(back.same(reset, kStory)) << back.path() << " vs " << reset.path();
  EXPECT_EQ(lowestLine(reset, kStory).last - lowestLine(reset, kStory).first,
            promptAt10.last - promptAt10.first)
      << reset.path();
  EXPECT_EQ(game.story(), text + kExamineSword);
  EXPECT_EQ(game.close(), 0);
}

Rect movedBy(const Rect& r, int dx) { return {r.x + dx, r.y, r.w, r.h}; }

TEST(Resize, TheStoryTakesTheRoomAndTheRightSideKeepsToTheRightEdge) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  // The desktop is told the window may grow but not shrink.
  const std::string hints = run({"xprop", "-id", game.window, "WM_NORMAL_HINTS"});
  EXPECT_NE(hints.find("minimum size: 800 by 600"), std::string::npos) << hints;
  EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;

  const int dw = 224, dh = 130;
  // Resized as a window manager would; the game has it once the server does.
  auto resize = [&](int w, int h) {
    run({"xdotool", "windowsize", game.window, std::to_string(w), std::to_string(h)});
    const std::string size = "Geometry: " + std::to_string(w) + "x" + std::to_string(h);
    EXPECT_TRUE(waitFor([&] {
      return run({"xdotool", "getwindowgeometry", game.window}).find(size) != std::string::npos;
    }));
  };
  resize(800 + dw, 600 + dh);
  const Rect story{kStory.x, kStory.y, kStory.w + dw, kStory.h + dh};
  const Screenshot grown = settled(game, "resize_grown", story);
  ASSERT_TRUE(grown.ok());
  struct Named {
    const char* name;
    Rect at;
  };
  const Named right[] = {{"visit", kVisit},     {"Get Instructions", kInstructions},
                       {"Consume", kConsume}, {"Show Stats", kStats},
                       {"Show Inventory", kInventory}, {"Go East", actionRow(0)},
                       {"Take Sword", actionRow(2)}};
  for (const Named& b : right)
    EXPECT_TRUE(grown.buttonAt(movedBy(b.at, dw))) << b.name << " in " << grown.path();
  EXPECT_TRUE(grown.plain(movedBy(actionRow(3), dw))) << grown.path();
  const Rect p = movedBy(kPicture, dw);
  const unsigned bg = grown.background();
  for (auto [x, y] : {std::pair{p.x, p.y}, std::pair{p.x + p.w - 1, p.y + p.h - 1}})
    EXPECT_NE(grown.pixel(x, y), bg) << "picture corner " << x << "," << y << " in " << grown.path();
  EXPECT_TRUE(grown.plain({p.x, p.y + p.h, p.w, 300 - (p.y + p.h)})) << grown.path();
  // The story's white page reaches the new right and bottom edges.
  EXPECT_EQ(grown.pixel(story.x + story.w - 30, story.y + story.h - 10), 0xFFFFFFu) << grown.path();
  EXPECT_EQ(grown.pixel(kPicture.x + 10, kPicture.y + 10), 0xFFFFFFu) << grown.path();

  // Buttons made after the resize stand in the moved column.
  EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
  const Screenshot moved = settled(game, "resize_new_buttons", story);
  ASSERT_TRUE(moved.ok());
  EXPECT_TRUE(moved.buttonAt(movedBy(actionRow(0), dw))) << moved.path();
  EXPECT_TRUE(moved.plain(movedBy(actionRow(1), dw))) << moved.path();

  // Back to the opening size, everything is where it was.
  resize(800, 600);
  const Screenshot back = settled(game, "resize_back");
  ASSERT_TRUE(back.ok());
  for (const Rect& r : {kVisit, kInstructions, kConsume, kStats, kInventory, actionRow(0)})
    EXPECT_TRUE(back.buttonAt(r)) << back.path();
  EXPECT_TRUE(back.plain(actionRow(1))) << back.path();
  EXPECT_EQ(game.close(), 0);
}

// Ctrl+S, then in the file chooser a path put over the name it offers, and
// Enter; returns once the chooser has gone. The path is pasted: FLTK's own
// chooser completes and rewrites names as they are typed. The paste is
// served once, so the chooser holds the path before Enter comes.
void save(RunningGame& game, const std::string& path) {
  game.keys("ctrl+s");
  std::string chooser;
  ASSERT_TRUE(waitFor([&] { return !(chooser = visibleWindow("Save the story")).empty(); }))
      << "no file chooser";
  run({"xdotool", "windowfocus", chooser});
  if (!path.empty()) {
    Command serve({"xclip", "-verbose", "-loops", "1", "-i", "-selection", "clipboard"});
    serve.patience = kPatience;
    Process source(serve);
    source.send(path);
    source.closeInput();
    // It tells once it owns the clipboard.
    ASSERT_TRUE(source.waitForOutput("Waiting for", Process::Stream::Err));
    run({"xdotool", "key", "--clearmodifiers", "Home", "shift+End", "ctrl+v"});
    const Finished served = source.finish();
    ASSERT_EQ(served.status, 0) << "the chooser did not take the path: " << served.told();
  }
  run({"xdotool", "key", "--clearmodifiers", "Return"});
  ASSERT_TRUE(waitFor([&] { return visibleWindow("Save the story").empty(); }))
      << "the chooser stayed open";
}

std::vector<fs::path> transcripts(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".txt") found.push_back(entry);
  return found;
}

// The desktop's chooser (GTK's, where it is installed) and FLTK's own, the
// one a desktop without GTK gets; FLTK's preferences in the home folder
// choose it.
class Transcript : public ::testing::TestWithParam<bool> {};

TEST_P(Transcript, CtrlSSavesTheWholeStoryByteForByte) {
  TempDir folder;
  if (GetParam()) {
    fs::create_directories(folder.path() / ".fltk/fltk.org");
    std::ofstream(folder.path() / ".fltk/fltk.org/fltk.prefs")
        << "; FLTK preferences file format 1.0\n; vendor: fltk.org\n; application: fltk\n\n"
           "[.]\n\n[./options]\nFNFCUsesGTK:0\n";
  }
  RunningGame game(RunningGame::Setup().homeAt(folder.path()));
  ASSERT_FALSE(game.window.empty());
  EXPECT_EQ(game.keysAndRead("3", kTakeSword), kTakeSword);
  EXPECT_TRUE(transcripts(folder.path()).empty()) << "written without being asked";
  const std::string story = game.story();

  // Enter takes the dated name offered in the home folder.
  ASSERT_NO_FATAL_FAILURE(save(game, ""));
  // Written once the chooser has gone, in one piece: the rename puts it there whole.
  waitFor([&] { return !transcripts(folder.path()).empty(); });
  const auto saved = transcripts(folder.path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(std::regex_match(saved[0].filename().string(),
                               std::regex(R"(mordavel-\d{4}-\d{2}-\d{2}-\d{4}\.txt)")))
      << saved[0];
  EXPECT_EQ(readFile(saved[0]), story);

  // A place of the player's choosing.
  TempDir elsewhere;
  ASSERT_NO_FATAL_FAILURE(save(game, (elsewhere.path() / "evening.txt").string()));
  waitFor([&] { return fs::exists(elsewhere.path() / "evening.txt"); });
  EXPECT_EQ(readFile(elsewhere.path() / "evening.txt"), story);
  EXPECT_EQ(transcripts(folder.path()).size(), 1u);
  EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
  EXPECT_EQ(game.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Choosers, Transcript, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "FltkOwn" : "Desktop"; });

// The first save in a home nothing has used yet: the toolkits neither
// leave folders of their own there nor say anything on the terminal; the
// home holds the story saved and the game's own folders, nothing else.
TEST(Transcript, TheFirstSaveInAFreshHomeMakesNothingButTheStory) {
  TempDir home;
  RunningGame game(RunningGame::Setup().homeAt(home.path()).keptIn(home.path()));
  ASSERT_FALSE(game.window.empty());
  ASSERT_NO_FATAL_FAILURE(save(game, ""));
  waitFor([&] { return !transcripts(home.path()).empty(); });
  ASSERT_EQ(transcripts(home.path()).size(), 1u);
  EXPECT_EQ(game.close(), 0);
  EXPECT_EQ(game.output(), "");
  std::vector<std::string> made;
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    const fs::path inHome = entry.path().lexically_relative(home.path());
    const bool inXdg = inHome.begin()->string().rfind("XDG_", 0) == 0;
    const bool ours = entry.path().extension() == ".txt" ||
                      (inXdg && (std::distance(inHome.begin(), inHome.end()) == 1 ||
                                 std::next(inHome.begin())->string() == "mordavel"));
    if (!ours) made.push_back(inHome.string());
  }
  EXPECT_TRUE(made.empty()) << "made beside the game's own: " << ::testing::PrintToString(made);
}

// A long story, made as a player makes one: presses piped into the
// terminal game, kept in folder (seeded: the same story every time, its
// game under way at the end).
std::string playLong(const fs::path& folder, int presses) {
  std::string input;
  unsigned state = 1;
  for (int n = 0; n < presses; ++n) {
    state = state * 1103515245u + 12345u;
    input += std::string(1, "123456789rc"[(state >> 16) % 11]) + "\n";
  }
  Command text({MORDAVEL_TEXT_BINARY, "--seed", "1"});
  text.env = keptEnvironment(folder);
  text.env["HOME"] = folder.string();
  text.unset = {"DISPLAY"};
  const Finished played = mordavel::testing::run(text, input);
  EXPECT_EQ(played.status, 0) << played.told();
  return readFile(folder / "XDG_STATE_HOME/mordavel/game/story");
}

TEST(Transcript, ALongStoryIsHeldByItsEndAndCtrlSSavesAllOfIt) {
  TempDir folder;
  // Longer than the story area holds, and than two of the 1 MB pieces a
  // save reads from the kept story at a time.
  const std::string whole = playLong(folder.path(), 24000);
  ASSERT_GT(whole.size(), std::size_t{2} << 20) << "the story is too short to be saved in pieces";
  RunningGame game(RunningGame::Setup().homeAt(folder.path()).keptIn(folder.path()));
  ASSERT_FALSE(game.window.empty());
  const std::string held = game.story();
  EXPECT_LE(held.size(), std::size_t{512} << 10);
  EXPECT_GT(held.size(), std::size_t{32} << 10);
  EXPECT_TRUE(RunningGame::endsWith(whole, held)) << "the story area holds another story";

  ASSERT_NO_FATAL_FAILURE(save(game, (folder.path() / "lifetime.txt").string()));
  waitFor([&] { return fs::exists(folder.path() / "lifetime.txt"); });
  EXPECT_EQ(readFile(folder.path() / "lifetime.txt"), whole);
  EXPECT_EQ(game.close(), 0);
}

// The kept story cut short under the window: its older part cannot be read
// as the save reads it, a piece at a time once the file is chosen. The
// player is told, and nothing is left where the story was to go. (That a
// file already there stays as it was is tests/os/transcript_file_test.cpp's:
// the choosers would ask first whether to replace it.)
TEST(TranscriptFailure, AStoryThatCannotBeReadIsToldAndLeavesNoFile) {
  TempDir folder, elsewhere;
  playLong(folder.path(), 24000);
  RunningGame game(RunningGame::Setup().homeAt(folder.path()).keptIn(folder.path()));
  ASSERT_FALSE(game.window.empty());
  fs::resize_file(folder.path() / "XDG_STATE_HOME/mordavel/game/story", std::size_t{1} << 20);
  ASSERT_NO_FATAL_FAILURE(save(game, (elsewhere.path() / "evening.txt").string()));
  EXPECT_TRUE(noticeTells({"The story could not be saved: its older part could not be read."}));
  EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "a file was left";
  EXPECT_EQ(game.close(), 0);
}

TEST(TranscriptFailure, AFolderThatCannotBeWrittenIsToldAndLeavesNoFile) {
  // Two ways a save fails: a home folder where no file can be made (nobody,
  // root included, can make one at the top of /proc), and a writable one
  // where the write stops half way, the game's files being held to 1 KB
  // (SIGXFSZ ignored, so that the write fails instead of the game ending).
  struct Case {
    const char* name;
    bool halfWay;
    const char* why;
  };
  for (const Case& c : {Case{"no file can be made", false, "cannot write in the folder of /proc/"},
                        Case{"the write stops half way", true, "File too large"}}) {
    SCOPED_TRACE(c.name);
    TempDir folder, scratch;
    fs::path binary = MORDAVEL_BINARY;
    if (c.halfWay) {
      binary = scratch.path() / "mordavel";
      std::ofstream(binary) << "#!/bin/sh\ntrap '' XFSZ\nulimit -f 2\nexec '" << MORDAVEL_BINARY
                            << "'\n";
      fs::permissions(binary, fs::perms::owner_all);
    }
    RunningGame game(
        RunningGame::Setup().program(binary).homeAt(c.halfWay ? folder.path() : fs::path("/proc")));
    ASSERT_FALSE(game.window.empty());
    const std::string story = game.story();
    ASSERT_GT(story.size(), 1024u);
    ASSERT_NO_FATAL_FAILURE(save(game, ""));
    EXPECT_TRUE(noticeTells({"The story could not be saved: ", c.why}));
    // For the eye: the notice, once drawn.
    const std::string notice = visibleWindow("Mordavel: notice");
    const std::string shot = c.halfWay ? "transcript_half_written_notice" : "transcript_failed_notice";
    Screenshot told(notice, shot);
    EXPECT_TRUE(waitFor([&] {
      told = Screenshot(notice, shot);
      return told.ok() && told.pixel(20, 20) == 0xFFFFFFu;
    })) << told.path();
    if (c.halfWay) {
      // The toolkits keep their settings in folders; a transcript, or the
      // temporary file it is written to first, would be a file.
      for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << " was left";
    }
    EXPECT_EQ(game.story(), story);
    EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
    // Held to 1 KB, the kept game cannot be written either, and the window
    // says so as it ends; without a home, nothing was to be kept.
    EXPECT_EQ(game.close(), c.halfWay ? 3 : 0);
  }
}

// A window grown to 1200 by 900 has larger letters, so that its lines keep
// the length they have at 800 by 600 (fltk_game_window_test.cpp counts
// them); the player's zoom works on top, and the story's end stays in view
// through every change.
TEST(Measure, AGrownWindowWithAZoomStillShowsTheEndOfTheStory) {
  const XServer large(24, "1600x1200");
  ASSERT_TRUE(large.started());
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const Screenshot opening = settled(game, "measure_800x600");
  ASSERT_TRUE(opening.ok());
  const Ink at800 = lowestLine(opening, kStory);

  run({"xdotool", "windowsize", game.window, "1200", "900"});
  ASSERT_TRUE(waitFor([&] {
    return run({"xdotool", "getwindowgeometry", game.window}).find("Geometry: 1200x900") !=
           std::string::npos;
  }));
  const Rect story{kStory.x, kStory.y, kStory.w + 400, kStory.h + 300};
  const Screenshot grown = settled(game, "measure_1200x900", story);
  ASSERT_TRUE(grown.ok());
  const Ink at1200 = lowestLine(grown, story);
  // The prompt, twice as tall as at 800 by 600 (letters of 20 against 10).
  EXPECT_GE(at1200.last - at1200.first, 2 * (at800.last - at800.first) - 1) << grown.path();

  game.keys("ctrl+plus ctrl+plus");
  const Screenshot zoomed = settled(game, "measure_1200x900_zoomed", story);
  ASSERT_TRUE(zoomed.ok());
  const Ink lowest = lowestLine(zoomed, story);
  EXPECT_GT(lowest.last - lowest.first, at1200.last - at1200.first) << zoomed.path();
  // The lowest line on screen is the prompt that ends the story: an action
  // appended now ends with the same prompt, brought into view by the append.
  EXPECT_EQ(game.keysAndRead("2", kExamineSword), kExamineSword);
  const Screenshot appended = settled(game, "measure_1200x900_appended", story);
  ASSERT_TRUE(appended.ok());
  EXPECT_TRUE(sameLine(zoomed, lowest, appended, lowestLine(appended, story), story))
      << zoomed.path() << " vs " << appended.path();

  // Back to 800 by 600 with the zoom kept: the end still in view, the
  // letters of the zoom's own size again.
  run({"xdotool", "windowsize", game.window, "800", "600"});
  ASSERT_TRUE(waitFor([&] {
    return run({"xdotool", "getwindowgeometry", game.window}).find("Geometry: 800x600") !=
           std::string::npos;
  }));
  const Screenshot back = settled(game, "measure_back_zoomed");
  ASSERT_TRUE(back.ok());
  const Ink backLowest = lowestLine(back, kStory);
  EXPECT_LT(backLowest.last - backLowest.first, lowest.last - lowest.first) << back.path();
  EXPECT_EQ(game.keysAndRead("1", kGoEast), kGoEast);
  const Screenshot walked = settled(game, "measure_back_walked");
  ASSERT_TRUE(walked.ok());
  EXPECT_TRUE(sameLine(back, backLowest, walked, lowestLine(walked, kStory), kStory))
      << back.path() << " vs " << walked.path();
  EXPECT_EQ(game.close(), 0);
}

}  // namespace
