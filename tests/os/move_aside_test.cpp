// A bad file is moved aside under a name that says so, never over another
// one moved aside before, however many there are; only the newest few of
// its kind are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/untrusted_read.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

TEST(MoveAside, FindsAFreeNameHoweverManyOfThisSecondAreTaken) {
  testing::TempDir home("mordavel-aside");
  const fs::path game = home.path() / "game";
  fs::create_directories(game);
  std::ofstream(game / "state") << "the broken game";
  // Every name the next two seconds give, up to 150 of each, is taken.
  const std::time_t now = std::time(nullptr);
  for (std::time_t second : {now, now + 1}) {
    const std::string stem = game.string() + ".broken-" + fileTimestamp(second);
    for (int n = 1; n <= 150; ++n)
      std::ofstream(n == 1 ? stem : stem + "-" + std::to_string(n)) << "moved before";
  }
  std::string error;
  const std::string moved = moveAside(game.string(), error);
  ASSERT_FALSE(moved.empty()) << error;
  EXPECT_EQ(moved.substr(moved.size() - 4), "-151");
  EXPECT_EQ(testing::readAll(fs::path(moved) / "state"), "the broken game");
  EXPECT_FALSE(fs::exists(game));
  // Of those moved before, the two newest stay as they were; the rest go.
  const std::string newest = "game.broken-" + fileTimestamp(now + 1);
  std::vector<std::string> left = {newest + "-149", newest + "-150",
                                   fs::path(moved).filename().string()};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(testing::namesIn(home.path()), left);
  for (const std::string& name : {newest + "-149", newest + "-150"})
    EXPECT_EQ(testing::readAll(home.path() / name), "moved before") << name;
}

TEST(MoveAside, KeepsTheNewestTwoOfItsKindBesideTheNewOneAndNothingElseGoes) {
  testing::TempDir home("mordavel-aside");
  const fs::path folder = home.path();
  // Broken games of other days, in folders as the game moves them; others
  // of their own kind, and names the game did not give.
  const std::vector<std::string> older = {
      "game.broken-20240101-090000",   "game.broken-20240101-090000-2",
      "game.broken-20240101-090000-10", "game.broken-20250612-235959",
      "game.broken-20251130-120000",   "game.broken-20251130-120000-9"};
  const std::vector<std::string> others = {
      "settings.broken-20200101-000000", "scores.lock.broken-20200101-000000", "game.broken-mine",
      "game.broken-20240101-0900",       "game.broken-20240101-090000-x",     "game.broken-"};
  for (const std::string& name : older) {
    fs::create_directories(folder / name);
    std::ofstream(folder / name / "story") << name;
  }
  for (const std::string& name : others) std::ofstream(folder / name) << name;
  // One that is a link: it goes, and what it leads to stays.
  fs::create_directories(folder / "elsewhere");
  std::ofstream(folder / "elsewhere" / "kept") << "not the game's";
  fs::create_directory_symlink(folder / "elsewhere", folder / "game.broken-20230101-000000");
  fs::create_directories(folder / "game");

  std::string error;
  const std::string moved = moveAside((folder / "game").string(), error);
  ASSERT_FALSE(moved.empty()) << error;
  std::vector<std::string> left = others;
  left.insert(left.end(), {"elsewhere", "game.broken-20251130-120000",
                           "game.broken-20251130-120000-9", fs::path(moved).filename().string()});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(testing::namesIn(folder), left);
  EXPECT_EQ(testing::readAll(folder / "game.broken-20251130-120000-9" / "story"),
            "game.broken-20251130-120000-9");
  EXPECT_EQ(testing::readAll(folder / "elsewhere" / "kept"), "not the game's");
}

}  // namespace
}  // namespace mordavel
