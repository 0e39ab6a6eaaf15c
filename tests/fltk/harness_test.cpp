// The harness itself: a game that ends before its window shows fails the
// test at once, with its exit status and what it wrote, and only once;
// nothing waits out the patience for a window that cannot come.
#include <gtest/gtest-spi.h>

#include <fstream>

#include "fltk/harness.h"

namespace mordavel::window_testing {
namespace {

struct EarlyEnd {
  const char* script;  // the "game": a shell script
  const char* told;    // what the failure must say
};
const EarlyEnd kEarlyEnds[] = {
    {"echo \"Can't open display: $DISPLAY\" >&2\nexit 1\n",
     "the game ended by itself: the game exited with status 1; its output:\nCan't open display: :"},
    {"kill -KILL $$\n", "the game ended by itself: the game was killed by signal 9"},
};
// The case under test: the failure checks below cannot name a local.
fs::path gGame;

void startAndUse() {
  RunningGame game(RunningGame::Opener::Fake, gGame.parent_path(), gGame);
  EXPECT_TRUE(game.window.empty());
  EXPECT_EQ(game.story(), "");
  EXPECT_FALSE(waitFor([] { return false; }));
}

TEST(Harness, AGameThatEndsAtOnceFailsOnceWithItsStatusAndOutput) {
  for (const EarlyEnd& end : kEarlyEnds) {
    SCOPED_TRACE(end.script);
    TempDir dir;
    gGame = dir.path() / "game";
    std::ofstream(gGame) << "#!/bin/sh\n" << end.script;
    fs::permissions(gGame, fs::perms::owner_all);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NONFATAL_FAILURE(startAndUse(), end.told);
    // At once: well inside the patience of any one wait (the harness polls
    // every 50 ms), with room for a busy machine.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 5.0) << "a wait ran its course for a game that had ended";
  }
}

}  // namespace
}  // namespace mordavel::window_testing
