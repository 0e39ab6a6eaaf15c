// A second copy of the game (another holds the kept game) under openbox:
// its window opens a step off the first one's, on the screen, so that the
// two can be told apart, and it keeps the first one's place for the next
// start.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "fltk/harness.h"

using namespace mordavel::window_testing;

namespace {

// The window's own place on the screen, inside openbox's frame.
std::pair<int, int> placeOf(const std::string& window) {
  std::map<std::string, int> v;
  std::istringstream lines(run({"xwininfo", "-id", window}));
  for (std::string line; std::getline(lines, line);)
    if (const auto colon = line.find(':'); colon != std::string::npos) {
      const auto from = std::min(line.find_first_not_of(' '), colon);
      v[line.substr(from, colon - from)] = std::atoi(line.c_str() + colon + 1);
    }
  return {v["Absolute upper-left X"], v["Absolute upper-left Y"]};
}

TEST(SecondCopy, OpensAStepOffTheFirstWindowAndOnTheScreen) {
  XServer server{24, "1920x1080"};
  WindowManager manager;
  ASSERT_TRUE(manager.started());
  struct Case {
    const char* name;
    const char* settings;  // "": none, the window manager places the first
    int x, y;              // where the second copy's window stands
  };
  // Openbox puts a window left to it in the middle of the screen.
  const Case cases[] = {
      {"placed by the window manager", "", 560 + 40, 240 + 40},
      {"at its kept place", "mordavel settings 1\nzoom 0\nwindow 900x700+120+80\n", 160, 120},
      {"at the screen's bottom right", "mordavel settings 1\nzoom 0\nwindow 800x600+1120+480\n",
       1080, 440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir kept("mordavel-kept");
    const fs::path settings = kept.path() / "XDG_CONFIG_HOME/mordavel/settings";
    if (*c.settings) {
      fs::create_directories(settings.parent_path());
      std::ofstream(settings) << c.settings;
    }
    // The first copy, in a terminal, holds the kept game while its input
    // stays open.
    Command terminal({MORDAVEL_TEXT_BINARY});
    terminal.env = keptEnvironment(kept.path());
    terminal.env["HOME"] = kept.path();
    terminal.unset = {"DISPLAY"};
    Process first(terminal);
    ASSERT_TRUE(waitFor([&] { return fs::exists(kept.path() / "XDG_STATE_HOME/mordavel/game"); }));
    {
      RunningGame second(RunningGame::Setup().keptIn(kept.path()));
      ASSERT_FALSE(second.window.empty());
      const auto [x, y] = placeOf(second.window);
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
      EXPECT_EQ(second.close(), 0);
    }
    // The second copy's step is not kept: the next start opens where the
    // first one stood.
    EXPECT_EQ(*c.settings ? readFile(settings) : std::string(fs::exists(settings) ? "kept" : ""),
              c.settings);
  }
}

}  // namespace
