// A bad file is moved aside under a name that says so, never over another
// one moved aside before, however many there are.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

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
  EXPECT_EQ(testing::namesIn(home.path()).size(), 301u);  // none moved before was touched
}

}  // namespace
}  // namespace mordavel
