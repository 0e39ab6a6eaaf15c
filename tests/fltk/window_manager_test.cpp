// What only a window manager does with the game window, under a real one:
// openbox in an Xvfb of its own, the size of a common desktop, driven by
// wmctrl and xdotool. Placing the window, its place and size kept for the
// next start, full screen, the new-game question kept over the window, and
// the ways to leave.
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fltk/harness.h"
#include "fltk/notice.h"

using namespace mordavel::window_testing;

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

class UnderAWindowManager : public ::testing::Test {
 protected:
  XServer server_{24, std::to_string(kScreenW) + "x" + std::to_string(kScreenH)};
  WindowManager manager_;
};

struct Geometry {
  int x = -1, y = -1, w = -1, h = -1;
};
Geometry geometryOf(const std::string& window) {
  std::map<std::string, int> v = geometry(window);
  return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}

// The window's own area on the screen, inside the frame openbox puts
// around it.
Geometry clientOf(const std::string& window) {
  std::map<std::string, int> v;
  std::istringstream lines(run({"xwininfo", "-id", window}));
  for (std::string line; std::getline(lines, line);)
    if (const auto colon = line.find(':'); colon != std::string::npos)
      v[trimmed(line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' ')))] =
          std::atoi(line.c_str() + colon + 1);
  return {v["Absolute upper-left X"], v["Absolute upper-left Y"], v["Width"], v["Height"]};
}
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.w << "x" << g.h << "+" << g.x << "+" << g.y;
}
bool operator==(const Geometry& a, const Geometry& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string property(const std::string& window, const std::string& name) {
  return run({"xprop", "-id", window, name});
}

bool fullScreen(const std::string& window) {
  return property(window, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

std::string question() {
  return visibleWindow("Mordavel: new game");
}

// The top-level windows from the bottom of the stack to the top, as the
// window manager keeps them.
std::vector<unsigned long> stacking() {
  std::vector<unsigned long> ids;
  std::string list = run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
  std::replace(list.begin(), list.end(), ',', ' ');
  std::istringstream words(list.substr(std::min(list.find('#'), list.size())));
  for (std::string word; words >> word;)
    if (word.rfind("0x", 0) == 0) ids.push_back(std::stoul(word, nullptr, 16));
  return ids;
}
std::ptrdiff_t heightOf(const std::string& window) {
  const std::vector<unsigned long> ids = stacking();
  return std::find(ids.begin(), ids.end(), std::stoul(window)) - ids.begin();
}

TEST_F(UnderAWindowManager, TheWindowIsPlacedByItNotAskedForTheCorner) {
  ASSERT_TRUE(manager_.started());
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::string hints = property(game.window, "WM_NORMAL_HINTS");
  EXPECT_EQ(hints.find("specified location"), std::string::npos) << hints;
  EXPECT_NE(hints.find("minimum size: 800 by 600"), std::string::npos) << hints;
  // openbox puts a window it may place in the middle of the free screen.
  const Geometry at = geometryOf(game.window);
  EXPECT_EQ(at.w, 800);
  EXPECT_EQ(at.h, 600);
  EXPECT_NEAR(at.x + at.w / 2, kScreenW / 2, 40) << at.x << "," << at.y;
  EXPECT_NEAR(at.y + at.h / 2, kScreenH / 2, 40) << at.x << "," << at.y;
  EXPECT_EQ(game.close(), 0);
}

TEST_F(UnderAWindowManager, TheWindowComesBackWhereAndAsItWasLeftAtEveryStart) {
  ASSERT_TRUE(manager_.started());
  TempDir kept("mordavel-kept");
  const auto frame = [](const std::string& window) {
    return "; the frame: " + property(window, "_NET_FRAME_EXTENTS");
  };
  Geometry left;
  {
    RunningGame game(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(game.window.empty());
    const Geometry placed = clientOf(game.window);
    run({"wmctrl", "-i", "-r", game.window, "-e", "0,300,200,1000,700"});
    ASSERT_TRUE(waitFor([&] {
      left = clientOf(game.window);
      return left.w == 1000 && left.h == 700 && !(left.x == placed.x && left.y == placed.y);
    })) << left;
    game.keys("ctrl+plus");
    EXPECT_EQ(game.close(), 0);
    EXPECT_EQ(game.output(), "");
  }
  // The window's own place, not its frame's.
  std::ostringstream window;
  window << "\nzoom 1\nwindow " << left << "\n";
  EXPECT_NE(readFile(kept.path() / "XDG_CONFIG_HOME/mordavel/settings").find(window.str()),
            std::string::npos)
      << readFile(kept.path() / "XDG_CONFIG_HOME/mordavel/settings");

  // Twice: a place that crept by the frame at every start would show. A
  // new game each time: only the settings come back.
  const Rect story{kStory.x, kStory.y, kStory.w + 200, kStory.h + 100};
  std::optional<Screenshot> second;
  for (const char* start : {"second", "third"}) {
    SCOPED_TRACE(start);
    RunningGame game(RunningGame::Setup().keptIn(kept.path()).arguments({"--new"}));
    ASSERT_FALSE(game.window.empty());
    EXPECT_EQ(clientOf(game.window), left) << frame(game.window);
    const Screenshot shot(game.window, std::string("kept_place_") + start);
    ASSERT_TRUE(shot.ok());
    const Ink prompt = lowestLine(shot, story);
    if (!second) {
      second.emplace(shot);
    } else {
      EXPECT_TRUE(sameLine(shot, prompt, *second, lowestLine(*second, story), story))
          << shot.path() << " vs " << second->path();
      // The text one step larger than usual: Ctrl+0 makes it smaller,
      // Ctrl+plus brings it back.
      game.keys("ctrl+0");
      EXPECT_TRUE(waitFor([&] {
        const Ink usual = lowestLine(Screenshot(game.window, "kept_place_usual"), story);
        return usual.last - usual.first < prompt.last - prompt.first;
      }));
      game.keys("ctrl+plus");
      EXPECT_TRUE(waitFor([&] {
        const Screenshot again(game.window, "kept_place_zoomed_again");
        return sameLine(again, lowestLine(again, story), shot, prompt, story);
      }));
    }
    EXPECT_EQ(game.close(), 0);
    EXPECT_EQ(game.output(), "");
  }
}

TEST_F(UnderAWindowManager, AResumedGamesNoticeLeavesTheKeysWithTheGame) {
  ASSERT_TRUE(manager_.started());
  TempDir kept("mordavel-kept");
  {
    RunningGame game(RunningGame::Setup().keptIn(kept.path()));
    ASSERT_FALSE(game.window.empty());
    const std::string tookSword =
        "Take Sword\n\nYou took the Sword.\n\nThe Sword is now your primary weapon.\n\n" + kPrompt;
    ASSERT_EQ(game.keysAndRead("3", tookSword), tookSword);
    EXPECT_EQ(game.close(), 0);
  }
  RunningGame game(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(game.window.empty());
  // The window manager has mapped the notice over the game window; the
  // game window has the keyboard, and Enter presses its focused button.
  ASSERT_TRUE(waitFor([] {
    return !visibleWindow("Mordavel: notice").empty();
  }));
  std::string focused;
  EXPECT_TRUE(waitFor([&] {
    focused = trimmed(run({"xdotool", "getwindowfocus"}));
    return focused == game.window;
  })) << "the keyboard is with " << focused << " (" << run({"xdotool", "getwindowfocus", "getwindowname"})
      << "), not the game window " << game.window;
  const std::string added = game.readAfter([&] { game.keys("Return"); }, [](const std::string& told) {
    return told.rfind("You decide to go east.", 0) == 0 && RunningGame::endsWith(told, kPrompt);
  });
  EXPECT_EQ(added.rfind("You decide to go east.", 0), 0u) << added;
  EXPECT_TRUE(noticeTells({"Your game from ", " goes on."}));
  EXPECT_EQ(game.close(), 0);
}

TEST_F(UnderAWindowManager, AKeptSizeLargerThanTheScreenGivesTheUsualStartToldOnlyOnStderr) {
  ASSERT_TRUE(manager_.started());
  TempDir kept("mordavel-kept");
  const fs::path settings = kept.path() / "XDG_CONFIG_HOME/mordavel/settings";
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "mordavel settings 1\nzoom 0\nwindow 2400x1400+0+0\n";
  RunningGame game(RunningGame::Setup().keptIn(kept.path()));
  ASSERT_FALSE(game.window.empty());
  // Where openbox puts a window left to it, as at any first start.
  const Geometry at = clientOf(game.window);
  EXPECT_EQ(at.w, 800);
  EXPECT_EQ(at.h, 600);
  EXPECT_NEAR(at.x + at.w / 2, kScreenW / 2, 40) << at;
  EXPECT_NEAR(at.y + at.h / 2, kScreenH / 2, 40) << at;
  EXPECT_EQ(property(game.window, "WM_NORMAL_HINTS").find("specified location"), std::string::npos);
  const Screenshot shot(game.window, "kept_size_too_large");
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(game.close(), 0);
  EXPECT_EQ(game.output(),
            "mordavel: the window's kept size and place (2400x1400+0+0) do not fit the screen; it "
            "opens as usual\n");
}

TEST_F(UnderAWindowManager, F11FillsTheScreenAndF11AgainGivesTheWindowBack) {
  ASSERT_TRUE(manager_.started());
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::string story = game.story();
  const Geometry before = geometryOf(game.window);

  game.keys("F11");
  EXPECT_TRUE(waitFor([&] {
    const Geometry g = geometryOf(game.window);
    return fullScreen(game.window) && g.w == kScreenW && g.h == kScreenH;
  })) << property(game.window, "_NET_WM_STATE");
  const Screenshot shot(game.window, "full_screen");
  ASSERT_TRUE(shot.ok());
  // The right-hand side keeps to the right edge of the screen.
  const int dx = kScreenW - 800;
  for (const Rect& r : {kConsume, kStats, kInventory, kVisit, kInstructions, actionRow(0)})
    EXPECT_TRUE(shot.buttonAt({r.x + dx, r.y, r.w, r.h})) << shot.path();
  EXPECT_EQ(game.story(), story);

  game.keys("F11");
  EXPECT_TRUE(waitFor([&] {
    const Geometry g = geometryOf(game.window);
    return !fullScreen(game.window) && g.w == before.w && g.h == before.h;
  })) << property(game.window, "_NET_WM_STATE");
  const Screenshot back(game.window, "full_screen_back");
  ASSERT_TRUE(back.ok());
  for (const Rect& r : {kConsume, kStats, kInventory, kVisit, kInstructions, actionRow(0)})
    EXPECT_TRUE(back.buttonAt(r)) << back.path();
  EXPECT_EQ(game.close(), 0);
}

TEST_F(UnderAWindowManager, TheFocusRingComesBackWithTheWindowFromFullScreen) {
  ASSERT_TRUE(manager_.started());
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  // The window manager gives the new window the keyboard.
  ASSERT_TRUE(waitFor([&] { return trimmed(run({"xdotool", "getwindowfocus"})) == game.window; }));
  std::optional<Rect> focus;
  game.keys("Down");
  ASSERT_TRUE(waitFor([&] { return (focus = focusedButton(game.window)) == actionRow(1); }))
      << (focus ? "the ring is at y " + std::to_string(focus->y) : "no ring");
  game.keys("F11");
  const int dx = kScreenW - 800;
  EXPECT_TRUE(waitFor([&] {
    return fullScreen(game.window) &&
           (focus = focusedButton(game.window)) == Rect{404 + dx, actionRow(1).y, 384, 28};
  })) << (focus ? "the ring is elsewhere" : "no ring");
  game.keys("F11");
  EXPECT_TRUE(waitFor([&] {
    return !fullScreen(game.window) && (focus = focusedButton(game.window)) == actionRow(1);
  })) << (focus ? "the ring is elsewhere" : "no ring");
  // And it is the keyboard's: Enter presses the button that wears it.
  const std::string examine = "\n\nYou decide to examine the Sword.";
  EXPECT_EQ(game.readAfter([&] { game.keys("Return"); },
                           [&](const std::string& added) { return added.rfind(examine, 0) == 0; })
                .rfind(examine, 0),
            0u);
  EXPECT_EQ(game.close(), 0);
}

// A notice keeps its place over the picture's column as the window moves
// and grows: never over the story, whose right edge moves with the window's.
TEST_F(UnderAWindowManager, ANoticeFollowsTheWindowAndNeverCoversTheStory) {
  ASSERT_TRUE(manager_.started());
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  game.keys("F1");
  std::string notice;
  ASSERT_TRUE(waitFor([&] { return !(notice = visibleWindow("Mordavel: notice")).empty(); }));
  // The notice's frame, as openbox draws it, from its left edge.
  const auto frameLeft = [&] {
    std::istringstream extents(property(notice, "_NET_FRAME_EXTENTS").substr(
        property(notice, "_NET_FRAME_EXTENTS").find('=') + 1));
    int left = 0;
    extents >> left;
    return clientOf(notice).x - left;
  };
  // Where it stands, against the story's right edge and the window's top right.
  const auto placed = [&](const Geometry& window) {
    const Geometry at = clientOf(notice);
    const int storyRight = window.x + kStory.x + kStory.w + (window.w - 800);
    return frameLeft() >= storyRight && at.x + at.w == window.x + window.w - 16 &&
           at.y == window.y + 16;
  };
  Geometry window = clientOf(game.window);
  EXPECT_TRUE(waitFor([&] { return placed(window = clientOf(game.window)); }))
      << "notice " << clientOf(notice) << ", window " << window;
  struct Move {
    int x, y, w, h;
  };
  for (const Move& to : {Move{100, 80, 800, 600}, Move{300, 200, 1200, 800}}) {
    SCOPED_TRACE(to.w);
    const Geometry from = window;
    run({"wmctrl", "-i", "-r", game.window, "-e",
         "0," + std::to_string(to.x) + "," + std::to_string(to.y) + "," + std::to_string(to.w) +
             "," + std::to_string(to.h)});
    EXPECT_TRUE(waitFor([&] {
      window = clientOf(game.window);
      return window.w == to.w && window.h == to.h && !(window.x == from.x && window.y == from.y) &&
             placed(window);
    })) << "notice " << clientOf(notice) << ", window " << window;
  }
  EXPECT_EQ(game.close(), 0);
}

TEST_F(UnderAWindowManager, KeepsTheNewGameQuestionOverTheGameWindow) {
  ASSERT_TRUE(manager_.started());
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  const std::string story = game.story();
  game.keys("ctrl+n");
  std::string asked;
  ASSERT_TRUE(waitFor([&] { return !(asked = question()).empty(); })) << "no question";
  // A dialog of the game window, modal, which the window manager keeps
  // above it even when the game window is raised.
  std::ostringstream owner;
  owner << "0x" << std::hex << std::stoul(game.window);
  EXPECT_NE(property(asked, "WM_TRANSIENT_FOR").find(owner.str()), std::string::npos)
      << property(asked, "WM_TRANSIENT_FOR") << " is not " << owner.str();
  EXPECT_NE(property(asked, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);
  run({"wmctrl", "-i", "-a", game.window});
  run({"xdotool", "windowraise", game.window});
  EXPECT_TRUE(waitFor([&] { return heightOf(asked) > heightOf(game.window); }))
      << heightOf(asked) << " vs " << heightOf(game.window);
  const Screenshot shot("root", "new_game_question_on_top");
  EXPECT_TRUE(shot.ok()) << shot.path();

  // Escape answers No.
  run({"xdotool", "windowactivate", "--sync", asked, "key", "--clearmodifiers", "Escape"});
  EXPECT_TRUE(waitFor([] { return question().empty(); }));
  EXPECT_EQ(game.story(), story);
  EXPECT_EQ(game.close(), 0);
}

TEST_F(UnderAWindowManager, CtrlQAndTheWindowManagersCloseEndTheGameAlike) {
  ASSERT_TRUE(manager_.started());
  struct Case {
    const char* name;
    std::function<void(RunningGame&)> leave;
  };
  const Case cases[] = {
      {"Ctrl+Q", [](RunningGame& game) { game.keys("ctrl+q"); }},
      {"the close of the window manager",
       [](RunningGame& game) { run({"wmctrl", "-i", "-c", game.window}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningGame game;
    ASSERT_FALSE(game.window.empty());
    EXPECT_EQ(game.close([&] { c.leave(game); }), 0);
    EXPECT_EQ(game.output(), "");
    // Nothing of the game is left on the screen.
    const Screenshot after("root", "left_the_game");
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(after.plain({0, 0, kScreenW, kScreenH})) << after.path();
  }
}

}  // namespace
