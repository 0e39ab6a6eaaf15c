// What only a window manager does with the game window, under a real one:
// openbox in an Xvfb of its own, the size of a common desktop, driven by
// wmctrl and xdotool. Placing the window, full screen, the new-game
// question kept over the window, and the ways to leave.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fltk/harness.h"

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
  std::map<std::string, int> v;
  std::istringstream lines(run("xdotool getwindowgeometry --shell " + window));
  for (std::string line; std::getline(lines, line);)
    if (const auto eq = line.find('='); eq != std::string::npos)
      v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}

std::string property(const std::string& window, const std::string& name) {
  return run("xprop -id " + window + " " + name);
}

bool fullScreen(const std::string& window) {
  return property(window, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

std::string question() {
  return trimmed(run("xdotool search --onlyvisible --name '^Mordavel: new game$' 2>/dev/null"));
}

// The top-level windows from the bottom of the stack to the top, as the
// window manager keeps them.
std::vector<unsigned long> stacking() {
  std::vector<unsigned long> ids;
  std::string list = run("xprop -root _NET_CLIENT_LIST_STACKING");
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
  run("wmctrl -i -a " + game.window);
  run("xdotool windowraise " + game.window);
  EXPECT_TRUE(waitFor([&] { return heightOf(asked) > heightOf(game.window); }))
      << heightOf(asked) << " vs " << heightOf(game.window);
  const Screenshot shot("root", "new_game_question_on_top");
  EXPECT_TRUE(shot.ok()) << shot.path();

  // Escape answers No.
  run("xdotool windowactivate --sync " + asked + " key --clearmodifiers Escape");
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
       [](RunningGame& game) { run("wmctrl -i -c " + game.window); }},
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
