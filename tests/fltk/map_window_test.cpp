// The map in the real window: m shows it in place of the picture, m again
// or Escape bring the picture back, and neither the story nor the focus
// moves. The map is compared with a reference picture of our own build,
// tests/fltk/reference/map_seed1.png. After a deliberate change to the
// drawing, remake it with
//   MORDAVEL_REMAKE_MAP_REFERENCE=1 ctest --test-dir build -R fltk/Map
// (the test then writes the reference instead of comparing) and look at
// it before committing it.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fltk/harness.h"

using namespace mordavel::window_testing;

namespace {

const std::string kReference =
    std::string(MORDAVEL_SOURCE_DIR) + "/tests/fltk/reference/map_seed1.png";

// A colour is "the same" within this much a channel (anti-aliased text
// may land a little differently), and at most this share of the panel's
// pixels may differ beyond it.
constexpr int kChannelTolerance = 48;
constexpr double kMostDiffering = 0.005;

// The picture panel of a screenshot, as RGB bytes.
std::string panelOf(const Screenshot& shot) {
  return run({"convert", shot.path(), "-crop",
              std::to_string(kPicture.w) + "x" + std::to_string(kPicture.h) + "+" +
                  std::to_string(kPicture.x) + "+" + std::to_string(kPicture.y),
              "+repage", "-depth", "8", "rgb:-"});
}

double differing(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  std::size_t off = 0;
  for (std::size_t i = 0; i + 2 < a.size(); i += 3)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(int(static_cast<unsigned char>(a[i + c])) -
                   int(static_cast<unsigned char>(b[i + c]))) > kChannelTolerance) {
        ++off;
        break;
      }
  return double(off) / double(a.size() / 3);
}

// Once the game has handled every key sent before (the story is read),
// and the selection the reading makes is gone again.
bool highlighted(const Screenshot& shot) {
  for (int y = kStory.y + 2; y < kStory.y + kStory.h - 2; ++y)
    for (int x = kStory.x + 2; x < kStory.x + kStory.w - 20; ++x) {
      const unsigned p = shot.pixel(x, y);
      if ((p >> 16) != (p & 0xFF)) return true;
    }
  return false;
}

Screenshot settledShot(RunningGame& game, const std::string& name) {
  game.story();
  Screenshot shot(game.window, name);
  waitFor([&] {
    shot = Screenshot(game.window, name);
    return shot.ok() && !highlighted(shot);
  });
  return shot;
}

// Through the ground floor and up to the courtyard, as rows of the
// movement buttons (the monsters of seed 1 let the player through): ten
// rooms entered. The first two steps lead into the Audience Chamber.
struct Step {
  int row;
  const char* move;
};
const Step kToTheCourtyard[] = {{0, "You decide to go east.\n\n"},
                                {0, "You go south.\n\n"},
                                {1, "You go south.\n\n"},
                                {1, "You decide to go east.\n\n"},
                                {2, "Going up.\n\n"},
                                {0, "You proceed north.\n\n"},
                                {1, "You decide to go east.\n\n"},
                                {1, "You go south.\n\n"},
                                {1, "You decide to go east.\n\n"}};

void walk(RunningGame& game, int steps) {
  for (int i = 0; i < steps; ++i) {
    const Step& step = kToTheCourtyard[i];
    const std::string added = game.readAfter(
        [&] { game.keys(std::to_string(step.row + 1)); },
        [&](const std::string& added) { return RunningGame::endsWith(added, kPrompt); });
    ASSERT_EQ(added.rfind(step.move, 0), 0u) << "after key " << step.row + 1 << ":\n" << added;
  }
}

TEST(Map, ShowsTheRoomsWalkedInPlaceOfThePictureAndLeavesTheStoryAndFocusAlone) {
  RunningGame game(RunningGame::Setup().arguments({"--seed", "1"}));
  ASSERT_FALSE(game.window.empty());
  ASSERT_NO_FATAL_FAILURE(walk(game, static_cast<int>(std::size(kToTheCourtyard))));
  const std::string story = game.story();
  const auto focus = focusedButton(game.window);
  const Screenshot before = settledShot(game, "map_before");
  ASSERT_TRUE(before.ok());

  game.keys("m");
  const Screenshot map = settledShot(game, "map_shown");
  ASSERT_TRUE(map.ok());
  const std::string drawn = panelOf(map);
  if (std::getenv("MORDAVEL_REMAKE_MAP_REFERENCE")) {
    run({"convert", map.path(), "-crop", "384x264+404+4", "+repage", kReference});
    GTEST_SKIP() << "remade " << kReference;
  }
  const std::string reference = run({"convert", kReference, "-depth", "8", "rgb:-"});
  EXPECT_LE(differing(drawn, reference), kMostDiffering)
      << "the map (" << map.path() << ") differs from " << kReference;
  // Only the panel changed; the story and the focus are as they were.
  EXPECT_FALSE(before.same(map, kPicture));
  EXPECT_TRUE(before.same(map, kStory));
  EXPECT_EQ(game.story(), story);
  EXPECT_EQ(focusedButton(game.window), focus);

  // m again, and Escape after m, bring the picture back.
  for (const char* back : {"m", "Escape"}) {
    if (std::string(back) == "Escape") {
      game.keys("m");
      EXPECT_FALSE(settledShot(game, "map_again").same(before, kPicture));
    }
    game.keys(back);
    EXPECT_TRUE(settledShot(game, std::string("map_gone_") + back).same(before, kPicture)) << back;
  }
  EXPECT_EQ(game.story(), story);
  EXPECT_EQ(focusedButton(game.window), focus);
  EXPECT_EQ(game.close(), 0);
}

// The insides of the rooms' boxes on a shot of the map in the panel: the
// areas of a room's fill (the player's room's or the others'), each found
// by filling from a pixel of it; the holes of letters are too small to
// count.
struct Inside {
  Rect box;
  unsigned fill;
};
std::vector<Inside> roomInsides(const Screenshot& shot, const Rect& panel) {
  constexpr unsigned kRoom = 0xFFFDF6, kHere = 0xF2C14E;
  std::vector<char> seen(std::size_t(panel.w) * panel.h, 0);
  std::vector<Inside> insides;
  for (int y0 = panel.y; y0 < panel.y + panel.h; ++y0)
    for (int x0 = panel.x; x0 < panel.x + panel.w; ++x0) {
      const unsigned fill = shot.pixel(x0, y0);
      if ((fill != kRoom && fill != kHere) || seen[(y0 - panel.y) * panel.w + x0 - panel.x])
        continue;
      int left = x0, right = x0, top = y0, bottom = y0, area = 0;
      std::vector<std::pair<int, int>> todo{{x0, y0}};
      seen[(y0 - panel.y) * panel.w + x0 - panel.x] = 1;
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        ++area;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
          if (nx < panel.x || ny < panel.y || nx >= panel.x + panel.w || ny >= panel.y + panel.h)
            continue;
          char& was = seen[(ny - panel.y) * panel.w + nx - panel.x];
          if (!was && shot.pixel(nx, ny) == fill) {
            was = 1;
            todo.push_back({nx, ny});
          }
        }
      }
      if (area >= 200) insides.push_back({{left, top, right - left + 1, bottom - top + 1}, fill});
    }
  return insides;
}

// A name kept to its box leaves the edges of the box's inside untouched.
// Names are centred, so one too wide crosses the left edge as much as the
// right, and one too tall the top as much as the bottom; the marks of the
// stairs keep to the right.
bool nameWithin(const Screenshot& shot, const Inside& inside) {
  const Rect& b = inside.box;
  for (int y = b.y; y < b.y + b.h; ++y)
    if (shot.pixel(b.x, y) != inside.fill) return false;
  for (int x = b.x; x < b.x + b.w; ++x)
    if (shot.pixel(x, b.y) != inside.fill) return false;
  return true;
}

// The window's own size, as the window manager has made it.
bool sized(const std::string& window, int w, int h) {
  std::map<std::string, int> g = geometry(window);
  return g["WIDTH"] == w && g["HEIGHT"] == h;
}

// Names grow with the story's letters, in a window grown, in full screen
// and with the zoom, but never past their rooms' borders; the player's
// bold name no more than any.
TEST(Map, EveryNameStaysInsideItsRoomInAGrownWindowInFullScreenAndAtEveryZoom) {
  const XServer screen(24, "1920x1080");
  ASSERT_TRUE(screen.started());
  WindowManager manager;
  ASSERT_TRUE(manager.started());
  RunningGame game(RunningGame::Setup().arguments({"--seed", "1"}));
  ASSERT_FALSE(game.window.empty());
  // Into the Audience Chamber: the player's name, in bold, is the widest.
  ASSERT_NO_FATAL_FAILURE(walk(game, 2));
  game.keys("m");

  const struct {
    const char* name;
    int w, h;
    const char* keys;
  } sizes[] = {{"800x600", 800, 600, ""},
               {"1200x900", 1200, 900, ""},
               {"1200x900_zoomed", 1200, 900, "ctrl+plus ctrl+plus ctrl+plus"},
               {"800x600_zoomed_most", 800, 600,
                "ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus"},
               {"full_screen", 1920, 1080, "ctrl+0 F11"}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.name);
    if (*size.keys) game.keys(size.keys);
    if (std::string(size.name) != "full_screen")
      run({"xdotool", "windowsize", game.window, std::to_string(size.w), std::to_string(size.h)});
    ASSERT_TRUE(waitFor([&] { return sized(game.window, size.w, size.h); }));
    const Screenshot shot = settledShot(game, std::string("map_names_") + size.name);
    ASSERT_TRUE(shot.ok());
    // The panel keeps its size and its distance from the right edge.
    const Rect panel{kPicture.x + size.w - 800, kPicture.y, kPicture.w, kPicture.h};
    const std::vector<Inside> insides = roomInsides(shot, panel);
    EXPECT_EQ(insides.size(), 3u) << shot.path();
    for (const Inside& inside : insides)
      EXPECT_TRUE(nameWithin(shot, inside)) << "the room " << inside.box << " in " << shot.path();
  }
  EXPECT_EQ(game.close(), 0);
}

}  // namespace
