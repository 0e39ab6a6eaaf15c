// The harness itself: a game that ends before its window shows fails the
// test at once, with its exit status and what it wrote, and only once;
// nothing waits out the patience for a window that cannot come. A window
// that never answers a read fails it. Reading the story leaves the focus
// where it was.
#include <gtest/gtest-spi.h>

#include <fstream>

#include "fltk/harness.h"
#include "fltk/notice.h"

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
  RunningGame game(RunningGame::Setup().in(gGame.parent_path()).program(gGame));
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

// A notice that is up but never answers the copy (xmessage, standing in
// for one) fails the test, saying so: its silence never reads as no notice.
TEST(Harness, ANoticeThatNeverAnswersTheCopyFailsSayingSo) {
  Command silent({"xmessage", "-title", kNotice, "-geometry", "+0+0",
                  "a notice\nwhose text\ncannot\nbe copied\n\n\n"});
  Process notice(silent);
  ASSERT_TRUE(waitFor([] { return !visibleWindow(kNotice).empty(); })) << notice.sofar().told();
  EXPECT_NONFATAL_FAILURE(noticeText(), "is up but put nothing on the clipboard");
  notice.stop(SIGTERM);
}

// Reading the story clicks into it; the focus is back on the button that
// had it afterwards, and the buttons look as they did.
TEST(Harness, ReadingTheStoryLeavesTheFocusWhereItWas) {
  RunningGame game;
  ASSERT_FALSE(game.window.empty());
  struct Step {
    const char* keys;
    Rect focused;
  };
  const Step steps[] = {
      {"", actionRow(0)},  // where a new game puts it
      {"Down Down", actionRow(2)},
      {"Tab", kConsume},
      {"Tab Tab Tab", kVisit},
      {"Tab", kInstructions},
  };
  const Rect buttons{actionRow(0).x, actionRow(0).y, actionRow(0).w, kVisit.y + kVisit.h - actionRow(0).y};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("after keys \"") + step.keys + "\"");
    if (*step.keys) game.keys(step.keys);
    ASSERT_EQ(focusedButton(game.window), step.focused);
    const Screenshot before(game.window, "focus_before_read");
    ASSERT_TRUE(RunningGame::endsWith(game.story(), kPrompt));
    EXPECT_EQ(focusedButton(game.window), step.focused);
    const Screenshot after(game.window, "focus_after_read");
    EXPECT_TRUE(before.ok() && after.ok() && before.same(after, buttons))
        << before.path() << " vs " << after.path();
  }
  EXPECT_EQ(game.close(), 0);
}

}  // namespace
}  // namespace mordavel::window_testing
