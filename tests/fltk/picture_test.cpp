// Whatever stands where the castle picture belongs, the real game starts,
// shows the picture or leaves the panel as it was, plays on and ends
// cleanly, with at most one line of complaint.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "picture/picture_kinds.h"
#include "picture/picture_file.h"
#include "fltk/harness.h"

using namespace mordavel::window_testing;
using mordavel::picture_kinds::Kind;
using mordavel::picture_kinds::Outcome;
using mordavel::picture_kinds::pictureKinds;

namespace {

// What the game cost up to a moment, read from /proc: its processor time
// and its peak memory.
struct Cost {
  double cpuSeconds = -1;
  long peakKb = -1;
};

Cost costOfTheGame() {
  Cost cost;
  pid_t pid = -1;
  // The game is the test process's own child.
  std::istringstream children(run({"ps", "-o", "pid=,comm=", "--ppid", std::to_string(getpid())}));
  for (std::string id, name; children >> id >> name;)
    if (name == "mordavel") pid = std::stoi(id);
  if (pid < 0) return cost;
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string stat = readFile(proc + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stol(field);  // user and system time
  cost.cpuSeconds = double(ticks) / sysconf(_SC_CLK_TCK);
  std::istringstream status(readFile(proc + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) cost.peakKb = std::stol(line.substr(6));
  return cost;
}

std::size_t lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

class PictureFileKind : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PictureFileKind, LeavesAGameThatStartsPlaysAndEnds) {
  const Kind& kind = pictureKinds()[GetParam()];
  TempDir dir;
  fs::create_directories(dir.path() / "data/media/img");
  kind.make(dir.path() / "data/media/img/castle_entrance.jpg");

  // The build's own game falls back on the picture of its source tree: a
  // picture missing from the working folder is missing everywhere only for
  // a copy of the game away from its build folder, which names it once.
  const bool nowhere = kind.name == "missing";
  TempDir away;
  fs::path program = MORDAVEL_BINARY;
  if (nowhere) {
    fs::create_directories(away.path() / "bin");
    program = away.path() / "bin/mordavel";
    fs::copy_file(MORDAVEL_BINARY, program);
  }
  const auto start = std::chrono::steady_clock::now();
  RunningGame game(RunningGame::Setup().in(dir.path()).program(program));
  ASSERT_FALSE(game.window.empty()) << "no window; the game said: " << game.output();
  const std::string opening = game.story();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(RunningGame::endsWith(opening, kPrompt))
      << "the first game never showed its prompt; the game said: " << game.output();
  // Ready within 2 s of the game's own processor time: a bound on the work
  // a picture may cost, which the machine's load does not stretch.
  const Cost cost = costOfTheGame();
  ASSERT_GE(cost.cpuSeconds, 0) << "the game's process was not found";
  EXPECT_LT(cost.cpuSeconds, 2.0) << "the game spent " << cost.cpuSeconds
                                  << " s of processor time before it was ready";
  std::printf("picture %-45s ready %.2f s (processor %.2f s), peak %ld MB\n", kind.name.c_str(),
              wall, cost.cpuSeconds, cost.peakKb / 1024);

  const Screenshot shot(game.window, "picture_" + kind.name);
  ASSERT_TRUE(shot.ok()) << shot.path();
  const Rect& p = kPicture;
  if (kind.outcome == Outcome::Shown) {
    // The picture's centre covers the whole panel, up to its corners...
    const unsigned bg = shot.background();
    for (auto [x, y] : {std::pair{p.x, p.y}, std::pair{p.x + p.w - 1, p.y},
                        std::pair{p.x, p.y + p.h - 1}, std::pair{p.x + p.w - 1, p.y + p.h - 1}})
      EXPECT_NE(shot.pixel(x, y), bg) << "corner " << x << "," << y << " in " << shot.path();
    for (auto [x, y] : {std::pair{p.x + 8, p.y + 8}, std::pair{p.x + p.w - 9, p.y + p.h - 9},
                        std::pair{p.cx(), p.cy()}})
      EXPECT_TRUE(mordavel::picture_kinds::near(shot.pixel(x, y), kind.colour))
          << std::hex << shot.pixel(x, y) << std::dec << " at " << x << "," << y << " in "
          << shot.path();
    // ... and nothing of it spills past the panel.
    EXPECT_TRUE(shot.plain({p.x, p.y + p.h, p.w, 300 - (p.y + p.h)})) << shot.path();
    EXPECT_TRUE(shot.plain({p.x + p.w, 0, 800 - (p.x + p.w), p.y + p.h})) << shot.path();
  } else {
    EXPECT_TRUE(shot.plain(p)) << shot.path();
  }

  const std::string east = "You decide to go east.\n\n" + kHallway + "\n" + kPrompt;
  EXPECT_EQ(game.pressAndRead(actionRow(0), east), east);
  EXPECT_EQ(game.close(), 0) << game.output();

  const std::string said = game.output();
  if (kind.outcome == Outcome::Refused) {
    EXPECT_EQ(lines(said), 1u) << said;
    EXPECT_NE(said.find("castle_entrance.jpg"), std::string::npos) << said;
    EXPECT_NE(said.find(kind.why), std::string::npos) << said;
  } else if (nowhere) {
    const std::string picture = "data/media/img/castle_entrance.jpg";
    EXPECT_EQ(said, "mordavel: " + picture + " was not found; looked for it as " +
                        (fs::canonical(dir.path()) / picture).string() + " and " +
                        (away.path() / "share/mordavel" / picture).string() + ".\n");
  } else {
    EXPECT_EQ(said, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureFileKind,
                         ::testing::Range(std::size_t{0}, pictureKinds().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return pictureKinds()[info.param].name;
                         });

// The largest difference, in any colour of any pixel, between the panel on
// the screenshot and the picture the loader made.
int largestDifference(const Screenshot& shot, const mordavel::PanelPicture& picture) {
  int largest = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const unsigned got = shot.pixel(kPicture.x + x, kPicture.y + y);
      const unsigned want = picture.pixels[std::size_t(y) * picture.width + x];
      for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)));
    }
  return largest;
}

// The game's panel on the display in use shows the loader's picture to
// within `largestAllowed` in any colour of any pixel.
void expectThePanelShows(const mordavel::PanelPicture& picture, int largestAllowed,
                         const std::string& shotName) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty()) << "no window; the game said: " << game.output();
  ASSERT_TRUE(RunningGame::endsWith(game.story(), kPrompt)) << game.output();
  const Screenshot shot(game.window, shotName);
  ASSERT_TRUE(shot.ok()) << shot.path();
  EXPECT_LE(largestDifference(shot, picture), largestAllowed) << shot.path();
  EXPECT_EQ(game.close(), 0) << game.output();
  EXPECT_EQ(game.output(), "");
}

// The panel shows the loader's own pixels: untouched on a display of 24
// bits a pixel, where they go to the server as they are, and near them on
// one of 16 bits, where the toolkit converts them.
TEST(PicturePanel, ShowsTheLoadersPixelsOnDeepAndShallowDisplays) {
  mordavel::PanelPictureFiles files(kPicture.w, kPicture.h);
  const auto loaded =
      files.load(std::string(MORDAVEL_SOURCE_DIR) + "/data/media/img/castle_entrance.jpg");
  ASSERT_TRUE(loaded.picture) << loaded.refusal;
  {
    SCOPED_TRACE("depth 24");
    expectThePanelShows(*loaded.picture, 0, "panel_depth_24");
  }
  SCOPED_TRACE("depth 16");
  // Gone, and the test process's own server back, however the test ends.
  const XServer shallow(16);
  ASSERT_TRUE(shallow.started());
  // 16 bits keep 5 of red's and blue's 8, steps of 8, and the toolkit
  // spreads what it rounds off over the neighbours: at most two steps.
  expectThePanelShows(*loaded.picture, 16, "panel_depth_16");
}

}  // namespace
