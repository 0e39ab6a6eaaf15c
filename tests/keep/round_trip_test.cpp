// A game kept and taken up again after every event goes on exactly as the
// game that was never interrupted: the same story, byte for byte, the same
// buttons and the same state, to its end.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "app/chance.h"
#include "keep/kept_game.h"
#include "keep/kept_kinds.h"
#include "keep/kept_state.h"
#include "support/game_dump.h"
#include "support/play.h"
#include "support/recording_platform.h"

namespace mordavel {
namespace {

using testing::RecordingPlatform;

// A game on the recording platform with seeded dice whose clock moves with
// the ticks, as --seed's does.
struct Table {
  explicit Table(std::uint32_t clockStart) : clock(clockStart) {
    game = std::make_unique<Game>(platform, clock);
  }
  RecordingPlatform platform;
  SteppedClock clock;
  std::unique_ptr<Game> game;

  void tick() {
    clock.tick();
    platform.tick();
  }
};

// What the dump of the tests leaves out: the dice, the buttons' ids and the
// window's own records of what it showed.
std::string keptExtras(Game& g, const RecordingPlatform& p) {
  const Chance::State dice = g.chance.state();
  std::uint32_t mix = dice.next;
  for (const std::uint32_t w : dice.words) mix = mix * 31u + w;
  std::string s = "dice " + std::to_string(mix) + " clock " +
                  std::to_string(g.chance.milliseconds()) + "\n";
  for (const auto& b : p.buttons())
    s += "button id " + std::to_string(b.id) + " row " + std::to_string(b.row) + "\n";
  s += "next button " + std::to_string(g.window.nextButtonId()) + "\n";
  for (const std::string& path : g.window.picturesAsked()) s += "asked " + path + "\n";
  for (const TActionData& r : g.window.actionRecords())
    s += "record " + std::to_string(r.category) + " " + std::to_string(r.target) + " " +
         std::to_string(r.btnGadgetID) + " " + std::to_string(r.row) + " " + r.label + "\n";
  return s;
}

std::string everything(Table& t) {
  return testing::stateOf(*t.game, t.platform) + keptExtras(*t.game, t.platform);
}

struct Played {
  int presses = 0;
  bool ended = false;
};

// Plays one seeded game twice, press for press: once without a break, once
// kept and restored into a fresh game after every event. Stops a few
// presses after the first game over, so a restart is kept too.
Played playBoth(std::uint32_t seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  Played played;
  Table whole(seed);
  whole.game->app.Init();
  auto kept = std::make_unique<Table>(seed);
  kept->game->app.Init();

  // The kept game's story as the store would hold it: every piece appended.
  std::string story = kept->platform.takeNewStory();
  StoryChecksum storySum;
  storySum.append(story);
  std::mt19937 pick(seed);
  int afterEnd = -1;

  auto keepAndTakeUp = [&](const char* event) {
    const std::string added = kept->platform.takeNewStory();
    story += added;
    storySum.append(added);
    const std::string bytes =
        testing::keptBytes(*kept->game,
                           KeptInfo{storySum.mark(), 1700000000 + played.presses, ""});
    // Into a fresh game whose clock and dice start elsewhere.
    auto next = std::make_unique<Table>(seed ^ 0x5A5A5A5Au);
    const LoadResult result = restoreGame(*next->game, bytes);
    ASSERT_TRUE(result.ok) << "after the " << event << " of press " << played.presses << ": "
                           << result.reason;
    EXPECT_EQ(result.info.story, storySum.mark());
    EXPECT_EQ(testing::keptBytes(*next->game, result.info), bytes) << "kept again, it differs";
    kept = std::move(next);

    // Equal so far: only what this event told needs comparing.
    ASSERT_EQ(story.size(), whole.platform.story.size())
        << "after the " << event << " of press " << played.presses;
    ASSERT_EQ(added, whole.platform.story.substr(story.size() - added.size()))
        << "after the " << event << " of press " << played.presses;
    ASSERT_EQ(everything(*kept), everything(whole))
        << "after the " << event << " of press " << played.presses;
  };

  for (; played.presses < 3000 && afterEnd != 0; ++played.presses) {
    whole.tick();
    kept->tick();
    keepAndTakeUp("tick");
    if (::testing::Test::HasFatalFailure()) return played;
    if (whole.game->app.gameEnded && afterEnd < 0) {
      played.ended = true;
      afterEnd = 3;  // the restart and two presses of the new game
    }
    if (afterEnd > 0) --afterEnd;

    std::vector<WidgetId> pressable;
    for (const auto& b : whole.platform.buttons()) pressable.push_back(b.id);
    for (WidgetId w :
         {widget::ConsumeBtn, widget::StatsBtn, widget::InventoryBtn, widget::RestartGameBtn})
      if (whole.platform.isVisible(w)) pressable.push_back(w);
    const WidgetId w = pressable[pick() % pressable.size()];
    whole.platform.press(w);
    kept->platform.press(w);
    keepAndTakeUp("press");
    if (::testing::Test::HasFatalFailure()) return played;
  }
  EXPECT_EQ(story, whole.platform.story);
  EXPECT_EQ(storySum.mark(), StoryChecksum::of(story));
  return played;
}

TEST(KeptGame, EveryEventKeptAndTakenUpGoesOnAsTheUninterruptedGame) {
  int ended = 0;
  long presses = 0;
  for (std::uint32_t seed = 1; seed <= 220; ++seed) {
    const Played p = playBoth(seed);
    if (::testing::Test::HasFatalFailure()) return;
    presses += p.presses;
    ended += p.ended ? 1 : 0;
  }
  std::printf("kept and restored after each of %ld presses and their ticks; %d games ended\n",
              presses, ended);
  EXPECT_GE(ended, 200) << "fewer than 200 whole games";
}

// The screen of a restored game, as the player sees it.
TEST(KeptGame, RestoringShowsTheButtonsAndThePictureAsTheyWere) {
  testing::TestGame before;
  testing::play(before, "Take Sword");
  before.platform.tick();
  const std::string bytes = testing::keptBytes(before.g());

  testing::TestGame after({}, false);
  ASSERT_TRUE(restoreGame(after.g(), bytes).ok);
  EXPECT_EQ(after.platform.labels(), std::vector<std::string>{"Go East"});
  EXPECT_EQ(after.platform.buttons()[0].id, before.platform.buttons()[0].id);
  EXPECT_EQ(after.platform.shownPicture, "data/media/img/castle_entrance.jpg");
  EXPECT_TRUE(after.platform.isVisible(widget::ConsumeBtn));
  EXPECT_FALSE(after.platform.isVisible(widget::RestartGameBtn));
  EXPECT_EQ(after.platform.story, "") << "the story is the store's to put back";

  // And it plays on: the east door opens on the Hallway.
  testing::play(after, "Go East");
  EXPECT_EQ(after.platform.takeNewStory().rfind("You decide to go east.\n\n", 0), 0u);
  EXPECT_EQ(after.g().app.currentRm, 1);
}

TEST(KeptGame, AGameOverComesBackWithOnlyTheRestartAndTheOpeners) {
  testing::TestGame before;
  before.g().entities.SetDead(1, 1);
  before.platform.tick();
  ASSERT_TRUE(before.g().app.gameEnded);

  testing::TestGame after({}, false);
  ASSERT_TRUE(restoreGame(after.g(), testing::keptBytes(before.g())).ok);
  EXPECT_TRUE(after.platform.labels().empty());
  for (WidgetId w : {widget::VisitURLBtn, widget::InstructionBtn, widget::RestartGameBtn})
    EXPECT_TRUE(after.platform.isVisible(w)) << w;
  for (WidgetId w : {widget::ConsumeBtn, widget::StatsBtn, widget::InventoryBtn})
    EXPECT_FALSE(after.platform.isVisible(w)) << w;

  after.platform.press(widget::RestartGameBtn);
  EXPECT_EQ(after.platform.story.rfind("Restart Game\n\nGame has been reset.\n\nMordavel, v1.0", 0),
            0u);
  EXPECT_EQ(after.platform.labels(),
            (std::vector<std::string>{"Go East", "Examine Sword", "Take Sword"}));
}

TEST(KeptGame, CarriesTheMapAndReadsAGameKeptBeforeIt) {
  testing::TestGame game;
  game.g().rooms.walk.entered = {6, 1, 2, 3};
  game.g().rooms.walk.taken = {{6, East, 1}, {1, South, 2}, {2, East, 3}};
  game.g().app.currentRm = 3;
  KeptState k = captureGame(game.g());

  testing::TestGame now({}, false);
  const LoadResult read = restoreGame(now.g(), encodeKept(k));
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.format, kKeptFormat);
  EXPECT_TRUE(now.g().rooms.walk == game.g().rooms.walk);

  // Format 1 had no map: such a game comes back with the player's room
  // alone on it, and the rest of it as it was.
  testing::TestGame older({}, false);
  const LoadResult old = restoreGame(older.g(), encodeKept(k, 1));
  ASSERT_TRUE(old.ok) << old.reason;
  EXPECT_EQ(old.format, 1u);
  EXPECT_EQ(older.g().rooms.walk.entered, std::vector<std::uint16_t>{3});
  EXPECT_TRUE(older.g().rooms.walk.taken.empty());
  EXPECT_EQ(older.g().app.currentRm, 3);
  // And a game over kept in format 1, out of the castle, has an empty map.
  k.currentRm = 0;
  k.gameEnded = true;
  KeptState read1;
  ASSERT_TRUE(decodeKept(encodeKept(k, 1), read1).ok);
  EXPECT_TRUE(read1.walk.entered.empty());
}

TEST(KeptGame, WhatTheStoreNeedsIsReadWithoutAGame) {
  const KeptInfo info{{123456, 0xCAFEF00Du}, 1700000123, "window 800x600"};
  testing::TestGame game;
  const LoadResult read = readKeptInfo(testing::keptBytes(game.g(), info));
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.info.story, info.story);
  EXPECT_EQ(read.info.keptAt, info.keptAt);
  EXPECT_EQ(read.info.note, info.note);

  // A note is cut to its bound rather than refused.
  const LoadResult longNote =
      readKeptInfo(testing::keptBytes(game.g(),
                                      KeptInfo{{}, 0, std::string(kMaxNoteBytes + 10, 'n')}));
  ASSERT_TRUE(longNote.ok) << longNote.reason;
  EXPECT_EQ(longNote.info.note, std::string(kMaxNoteBytes, 'n'));
}

}  // namespace
}  // namespace mordavel
