// The map in the real window: m shows it in place of the picture, m again
// or Escape bring the picture back, and neither the story nor the focus
// moves. The map is compared with a reference picture of our own build,
// tests/fltk/reference/map_seed1.png. After a deliberate change to the
// drawing, remake it with
//   MORDAVEL_REMAKE_MAP_REFERENCE=1 ctest --test-dir build -R fltk/Map
// (the test then writes the reference instead of comparing) and look at
// it before committing it.
#include <cstdlib>
#include <string>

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

TEST(Map, ShowsTheRoomsWalkedInPlaceOfThePictureAndLeavesTheStoryAndFocusAlone) {
  RunningGame game(RunningGame::Setup().arguments({"--seed", "1"}));
  ASSERT_FALSE(game.window.empty());
  // Through the ground floor and up to the courtyard, as rows of the
  // movement buttons (the monsters of seed 1 let the player through).
  const struct {
    int row;
    const char* move;
  } walk[] = {{0, "You decide to go east.\n\n"},
              {0, "You go south.\n\n"},
              {1, "You go south.\n\n"},
              {1, "You decide to go east.\n\n"},
              {2, "Going up.\n\n"},
              {0, "You proceed north.\n\n"},
              {1, "You decide to go east.\n\n"},
              {1, "You go south.\n\n"},
              {1, "You decide to go east.\n\n"}};
  for (const auto& step : walk) {
    const std::string added = game.readAfter(
        [&] { game.keys(std::to_string(step.row + 1)); },
        [&](const std::string& added) { return RunningGame::endsWith(added, kPrompt); });
    ASSERT_EQ(added.rfind(step.move, 0), 0u) << "after key " << step.row + 1 << ":\n" << added;
  }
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

}  // namespace
