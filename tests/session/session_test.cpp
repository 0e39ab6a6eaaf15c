// The session around a running game, on a store in memory: every start,
// the keeps after each move, a game left between a press and its tick, a
// second copy, every write that can fail, bad kept games and the game over.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/chance.h"
#include "app/game.h"
#include "formats/scores.h"
#include "keep/kept_state.h"
#include "session/kept_session.h"
#include "session/recording_store.h"
#include "support/headless_game.h"

namespace mordavel {
namespace {

using testing::RecordingStore;
using Item = Store::Item;

constexpr std::uint32_t kSeed = 7;

// One run of the game, as the terminal plays it: the headless front end,
// each move a choice of what is on screen that depends only on the story
// so far (the openers left out).
class Play : public testing::HeadlessGame {
 public:
  explicit Play(RecordingStore& store, bool newGame = false) : HeadlessGame(store, kSeed, newGame) {}
};

// The story of a game never left, after the start and after each move.
std::vector<std::string> storiesOfAGameNeverLeft(int moves) {
  RecordingStore store;
  Play run(store);
  std::vector<std::string> after{run.story()};
  for (int m = 0; m < moves; ++m) {
    run.move();
    after.push_back(run.story());
  }
  return after;
}

TEST(Session, AGameLeftAfterAnyMoveGoesOnAsIfItHadNeverBeenLeft) {
  const std::vector<std::string> never = storiesOfAGameNeverLeft(12);
  for (int left : {0, 1, 5, 11}) {
    RecordingStore store;
    {
      Play first(store);
      for (int m = 0; m < left; ++m) first.move();
      EXPECT_TRUE(first.told.empty()) << first.told.front();
    }
    Play second(store);
    ASSERT_TRUE(second.resumed()) << left;
    EXPECT_FALSE(second.session().tickOwed());
    EXPECT_EQ(second.kept, never[left]);
    for (int m = left; m < 12; ++m) second.move();
    EXPECT_EQ(second.story(), never[12]) << "left after " << left << " moves";
  }
}

TEST(Session, AGameLeftBetweenAPressAndItsTickActsOnThatPressWhenItGoesOn) {
  const std::vector<std::string> never = storiesOfAGameNeverLeft(8);
  RecordingStore store;
  {
    Play first(store);
    for (int m = 0; m < 4; ++m) first.move();
    first.press();
    first.finish();
  }
  {
    // The start gives it the tick it is owed, before anything else.
    Play second(store);
    ASSERT_TRUE(second.resumed());
    EXPECT_TRUE(second.session().tickOwed());
    EXPECT_EQ(second.story(), never[5]);
    for (int m = 5; m < 8; ++m) second.move();
    EXPECT_EQ(second.story(), never[8]);
    // Left again after a press whose tick changes nothing (the stats shown).
    second.press(widget::StatsBtn);
  }
  {
    Play third(store);
    ASSERT_TRUE(third.session().tickOwed());
  }
  // Once given, the tick is owed no more, even when it changed nothing.
  Play fourth(store);
  EXPECT_FALSE(fourth.session().tickOwed());
}

// Years of play kept by a version that kept no checkpoint: the first
// resume checks the whole story a piece at a time, its keeps then carry a
// checkpoint, and the next resume reads little more than the end it shows.
TEST(Session, AGameKeptForALifetimeGoesOnReadingOnlyTheEndOfItsStory) {
  RecordingStore store;
  {
    Play first(store);
    for (int m = 0; m < 3; ++m) first.move();
  }
  std::string years;
  while (years.size() < (std::size_t{2} << 20)) years += "You go east, then west.\n";
  const std::string before = years + store.items[Item::Story];
  store.items[Item::Story] = before;
  KeptState state;
  ASSERT_TRUE(decodeKept(store.items[Item::State], state));
  state.info.story = StoryChecksum::of(before);
  store.items[Item::State] = encodeKept(state);
  const auto checkpointed = [&store] {
    KeptState kept;
    return decodeKept(store.items[Item::State], kept) &&
           kept.info.note.find("story-checkpoint ") != std::string::npos;
  };
  ASSERT_FALSE(checkpointed());

  std::string whole;
  {
    Play second(store);
    ASSERT_TRUE(second.resumed());
    EXPECT_LE(store.mostStoryRead, KeptStore::kReadPiece);
    EXPECT_LE(second.kept.size(), KeptStore::kStoryTail);
    EXPECT_GT(second.kept.size(), KeptStore::kStoryTail / 2);
    EXPECT_EQ(before.substr(before.size() - second.kept.size()), second.kept);
    for (int m = 0; m < 3; ++m) second.move();
    whole = before.substr(0, before.size() - second.kept.size()) + second.story();
  }
  EXPECT_TRUE(checkpointed());
  EXPECT_EQ(store.items[Item::Story], whole);

  store.storyRead = 0;
  Play third(store);
  ASSERT_TRUE(third.resumed());
  EXPECT_LE(store.storyRead, 3 * KeptStore::kStoryTail);
  EXPECT_EQ(whole.substr(whole.size() - third.kept.size()), third.kept);
  // What the window brings back when the player scrolls up, and a
  // transcript, come from the store and from what is not yet kept.
  third.move();
  const std::string now = whole.substr(0, whole.size() - third.kept.size()) + third.story();
  EXPECT_EQ(third.session().storyLength(), now.size());
  EXPECT_EQ(third.session().storyPart(0, 100), now.substr(0, 100));
  const std::uint64_t late = now.size() - 300;
  EXPECT_EQ(third.session().storyPart(late, 1000), now.substr(late));
}

TEST(Session, SaysWhenTheGameThatGoesOnWasKeptAndHowToStartAnother) {
  RecordingStore store;
  { Play(store).move(); }
  Play again(store);
  // The store keeps no time of its own: the snapshot's is used.
  const std::string notice = again.session().goesOnNotice("n");
  EXPECT_TRUE(
      std::regex_match(notice, std::regex("Your game from 20\\d\\d-\\d\\d-\\d\\d "
                                          "\\d\\d:\\d\\d goes on; n starts a new game instead.")))
      << notice;
  EXPECT_EQ(again.session().goesOnNotice(), notice.substr(0, notice.find(';')) + ".");
  // The start told it, without the key: this front end has none.
  EXPECT_EQ(again.goesOn, again.session().goesOnNotice());
}

TEST(Session, AGameKeptBeforeTheMapGoesOnWithTheRoomsItsNoteRecalls) {
  RecordingStore store;
  {
    Play run(store);
    for (int m = 0; m < 6; ++m) run.move();
  }
  KeptState k;
  ASSERT_TRUE(decodeKept(store.items[Item::State], k).ok);
  ASSERT_NE(k.currentRm, 0);
  // The first format's note: the rooms seen, a bit for each.
  const std::uint32_t seen = (1u << 6) | (1u << 1) | (1u << 2) | (1u << k.currentRm);
  std::ostringstream hex;
  hex << std::hex << seen;
  k.info.note = "rooms-seen " + hex.str() + "\n" + k.info.note;
  store.items[Item::State] = encodeKept(k, 1);

  Play again(store);
  ASSERT_TRUE(again.resumed()) << (again.told.empty() ? "" : again.told[0]);
  std::vector<std::uint16_t> expected{k.currentRm};
  for (std::uint16_t room : {1, 2, 6})
    if (room != k.currentRm) expected.push_back(room);
  EXPECT_EQ(again.game().rooms.walk.entered, expected);
  EXPECT_TRUE(again.game().rooms.walk.taken.empty());
  // Kept again, it is kept with its map, in the format of today.
  again.move();
  again.finish();
  KeptState now;
  const LoadResult read = decodeKept(store.items[Item::State], now);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.format, kKeptFormat);
  EXPECT_TRUE(now.walk == again.game().rooms.walk);
  EXPECT_EQ(now.info.note.find("rooms-seen"), std::string::npos);
}

TEST(Session, AKeptTimeNoGameCanHaveIsNotShown) {
  RecordingStore store;
  { Play(store).move(); }
  KeptState state;
  ASSERT_TRUE(decodeKept(store.items[Item::State], state));
  for (const std::int64_t when : {std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
    state.info.keptAt = when;
    store.items[Item::State] = encodeKept(state);
    Play again(store);
    ASSERT_TRUE(again.resumed()) << when;
    // The store in memory keeps no time of its own either.
    EXPECT_EQ(again.session().goesOnNotice(), "Your game goes on.") << when;
  }
}

TEST(Session, ANewGameInsteadKeepsTheOldOneAsTheBackupOnceItIsFirstKept) {
  RecordingStore store;
  std::string old;
  {
    Play first(store);
    first.move();
    old = first.story();
  }
  Play fresh(store, true);
  EXPECT_FALSE(fresh.resumed());
  EXPECT_EQ(store.backup[Item::Story], old);
  EXPECT_EQ(store.items[Item::Story], fresh.story());
  EXPECT_EQ(fresh.story().rfind("Mordavel, v1.0", 0), 0u);
}

TEST(Session, ASecondCopyIsToldOnceAndKeepsNothing) {
  RecordingStore store;
  store.access = Store::Access::Elsewhere;
  Play second(store);
  for (int m = 0; m < 3; ++m) second.move();
  second.finish();
  EXPECT_EQ(second.told, std::vector<std::string>{"Mordavel is already running and keeps your "
                                                     "game there: this game will not be kept."});
  EXPECT_TRUE(store.calls.empty());
}

// Each row spoils a kept game in its own way.
struct Spoiled {
  const char* name;
  const char* why;
  void (*spoil)(RecordingStore&);
};

const Spoiled kSpoiled[] = {
    {"StateRefused", "it is a folder",
     [](RecordingStore& s) { s.refused[Item::State] = "it is a folder"; }},
    {"StateNotAGame", "not a kept Mordavel game",
     [](RecordingStore& s) { s.items[Item::State] = "junk"; }},
    {"StoryMissing", "its story is missing", [](RecordingStore& s) { s.items.erase(Item::Story); }},
    {"StoryCutShort", "its story: it is shorter than it should be",
     [](RecordingStore& s) { s.items[Item::Story].resize(10); }},
    {"StoryOfAnotherGame", "its story does not belong to it",
     [](RecordingStore& s) { s.items[Item::Story][3] ^= 1; }},
    {"StoryRefused", "its story: it is not a plain file",
     [](RecordingStore& s) { s.refused[Item::Story] = "it is not a plain file"; }},
};

class SpoiledGame : public ::testing::TestWithParam<Spoiled> {};

TEST_P(SpoiledGame, IsToldMovedAsideWholeAndANewGameIsKeptInItsPlace) {
  RecordingStore store;
  { Play(store).move(); }
  const RecordingStore::Items before = store.items;
  GetParam().spoil(store);
  Play next(store);
  EXPECT_FALSE(next.resumed());
  ASSERT_EQ(next.told.size(), 1u);
  EXPECT_EQ(next.told[0], std::string("Your kept game could not be read (") + GetParam().why +
                                 "), so a new game begins. The old one is kept as game.broken-1.");
  ASSERT_EQ(store.aside.count("game.broken-1"), 1u);
  next.move();
  EXPECT_EQ(store.items[Item::Story], next.story());
  EXPECT_EQ(next.story().rfind("Mordavel, v1.0", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Session, SpoiledGame, ::testing::ValuesIn(kSpoiled),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Session, ABrokenGameThatCannotBeMovedAsideIsLeftAsItWasAndTheNewGameIsNotKept) {
  RecordingStore store;
  { Play(store).move(); }
  store.items[Item::State] = "junk";
  const RecordingStore::Items before = store.items;
  store.calls.clear();
  store.failAt = 2;  // the lock, then the move aside
  Play next(store);
  next.move();
  next.finish();
  ASSERT_EQ(next.told.size(), 1u);
  EXPECT_EQ(next.told[0],
            "Your kept game could not be read (not a kept Mordavel game), nor moved aside (no room "
            "left for move aside state): it stays as it was, and this game will not be kept.");
  EXPECT_TRUE(store.items == before) << "the broken game was changed";
}

// Fails each call to the store in turn, over a game of eight moves left and
// taken up again, until the game runs with no failure: after each, the
// player was told, and what is kept is a whole game, the last or the one
// before, from which the next start goes on.
TEST(Session, EveryWriteThatFailsIsToldAndLeavesAWholeGameToGoOnFrom) {
  const std::vector<std::string> never = storiesOfAGameNeverLeft(8);
  for (int n = 1;; ++n) {
    RecordingStore store;
    store.failAt = n;
    std::vector<std::string> notices;
    {
      Play run(store);
      for (int m = 0; m < 8; ++m) run.move();
      run.finish();
      notices = run.told;
    }
    if (store.failed == 0) {
      EXPECT_GT(n, 8) << "fewer calls than moves";
      break;
    }
    const std::string failedCall = store.calls[static_cast<std::size_t>(n) - 1];
    SCOPED_TRACE("failing call " + std::to_string(n) + ": " + failedCall);
    store.failAt = 0;
    Play next(store);
    if (failedCall == "lock game") {
      EXPECT_EQ(notices, std::vector<std::string>{"Mordavel cannot keep your game (no room left "
                                                  "for lock game): you can play, but this game "
                                                  "will not be kept."});
      EXPECT_FALSE(next.resumed());
      continue;
    }
    const std::string because = "(no room left for " + failedCall + ")";
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0], "Mordavel could not keep your game " + because +
                              ": it tries again after your next move.");
    ASSERT_TRUE(next.resumed());
    // The last keep failing loses the last move, and the program says so as it ends.
    if (next.kept == never[7]) {
      EXPECT_EQ(notices, (std::vector<std::string>{
                             notices[0], "Mordavel could not keep your last moves " + because +
                                             ": the game goes on next time from where it "
                                             "was last kept."}));
    } else {
      EXPECT_EQ(next.kept, never[8]);
      EXPECT_EQ(notices.size(), 1u);
    }
    while (next.story().size() < never[8].size()) next.move();
    EXPECT_EQ(next.story(), never[8]);
  }
}

// A front end that clears its notices at every press shows this one again:
// it stands, press after press, until a keep lands.
TEST(Session, AKeepThatFailsStaysToBeToldUntilOneLands) {
  RecordingStore store;
  Play run(store);
  EXPECT_EQ(run.session().keepTrouble(), "");
  const std::regex trouble(
      "Mordavel could not keep your game \\(no room left for (append|write) story\\): it "
      "tries again after your next move\\.");
  for (int m = 0; m < 3; ++m) {
    store.failAt = static_cast<int>(store.calls.size()) + 1;
    run.move();
    EXPECT_TRUE(std::regex_match(run.session().keepTrouble(), trouble))
        << "move " << m << ": " << run.session().keepTrouble();
  }
  store.failAt = 0;
  run.press();
  EXPECT_FALSE(run.session().keepTrouble().empty()) << "the press alone keeps nothing";
  run.tick();
  EXPECT_EQ(run.session().keepTrouble(), "");
  EXPECT_EQ(run.told.size(), 1u) << "told once among the notices";
  Play next(store);
  ASSERT_TRUE(next.resumed());
  EXPECT_EQ(next.kept, run.story());
}

TEST(Session, DiceAskedForWhileTheKeptGameGoesOnAreToldUnused) {
  EXPECT_EQ(KeptSession::seedNotUsedNotice(4294967295u, "New game"),
            "Seed 4294967295 is not used, for the kept game goes on with its own dice: New game "
            "starts a game with seed 4294967295.");
}

// Plays until the first game over; the score record takes it.
void playToTheEnd(Play& run) {
  for (int m = 0; m < 2000 && !run.ended(); ++m) run.move();
  ASSERT_TRUE(run.ended()) << "no game over in 2000 moves";
}

TEST(Session, AGameOverGoesIntoTheRecordOnceAndIsKeptAsItEndedUntilItIsRestarted) {
  RecordingStore store;
  std::string ended;
  {
    Play run(store);
    playToTheEnd(run);
    ASSERT_EQ(run.told.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        run.told[0],
        std::regex("Your best: \\d+ on 20\\d\\d-\\d\\d-\\d\\d; this game: 1st of 1.")))
        << run.told[0];
    run.finish();
    EXPECT_FALSE(store.scoresLocked);
    ended = run.story();
  }
  // The ended game comes back as it ended, its place told again; its
  // score is not recorded twice.
  Play next(store);
  ASSERT_TRUE(next.resumed());
  EXPECT_TRUE(next.ended());
  EXPECT_EQ(next.story(), ended);
  ASSERT_EQ(next.told.size(), 1u);
  EXPECT_EQ(next.told[0].substr(next.told[0].find(';')), "; this game: 1st of 1.");
  EXPECT_TRUE(std::regex_match(next.session().goesOnNotice("n"),
                               std::regex("Your game from [-0-9: ]+ has ended\\.")))
      << next.session().goesOnNotice("n");
  next.press(widget::RestartGameBtn);
  next.tick();
  next.finish();
  std::vector<ScoreLine> lines;
  std::string why;
  ASSERT_TRUE(decodeRecord(store.items[Item::Scores], lines, why)) << why;
  EXPECT_EQ(lines.size(), 1u);
  // Restarted, it is a game again, on the same story.
  Play restarted(store);
  ASSERT_TRUE(restarted.resumed());
  EXPECT_FALSE(restarted.ended());
  EXPECT_EQ(restarted.story().substr(0, ended.size()), ended);
  EXPECT_NE(restarted.story().find("Game has been reset.", ended.size()), std::string::npos);
  EXPECT_TRUE(restarted.told.empty()) << restarted.told.front();
}

// The ended game's keep lost after its score went into the record: the
// next start goes on one move before the end, and that end, played again,
// is the same game: it is not recorded a second time, and its place is told
// as it was.
TEST(Session, AGameOverPlayedAgainAfterItsKeepWasLostIsRecordedOnce) {
  RecordingStore probe;
  {
    Play run(probe);
    playToTheEnd(run);
  }
  const auto scores = std::find(probe.calls.begin(), probe.calls.end(), "write scores");
  ASSERT_NE(scores, probe.calls.end());
  const auto lostKeep = std::find(scores, probe.calls.end(), "write state");
  ASSERT_NE(lostKeep, probe.calls.end()) << "the ended game is never kept";
  RecordingStore store;
  store.failAt = static_cast<int>(lostKeep - probe.calls.begin()) + 1;
  std::string place;
  {
    Play run(store);
    playToTheEnd(run);
    run.finish();
    ASSERT_EQ(run.places.size(), 1u);
    place = run.places[0];
  }
  store.failAt = 0;
  Play next(store);
  ASSERT_TRUE(next.resumed());
  ASSERT_FALSE(next.ended()) << "the ended game's keep was not lost";
  playToTheEnd(next);
  std::vector<ScoreLine> lines;
  std::string why;
  ASSERT_TRUE(decodeRecord(store.items[Item::Scores], lines, why)) << why;
  EXPECT_EQ(lines.size(), 1u) << store.items[Item::Scores];
  // The same place among the same games (the day of the best may differ).
  ASSERT_EQ(next.places.size(), 1u);
  for (const std::string& told : {place, next.places[0]})
    EXPECT_NE(told.find("; this game: 1st of 1."), std::string::npos) << told;
}

TEST(Session, AScoreThatCannotBeRecordedIsToldAndGivenNoPlace) {
  for (const char* failing : {"lock scores", "write scores"}) {
    RecordingStore probe;
    {
      Play run(probe);
      playToTheEnd(run);
    }
    int at = 0;
    while (probe.calls[static_cast<std::size_t>(at)] != failing) ++at;
    RecordingStore store;
    store.failAt = at + 1;
    Play run(store);
    playToTheEnd(run);
    ASSERT_EQ(run.told.size(), 1u) << failing;
    EXPECT_EQ(run.told[0],
              std::string("Mordavel cannot keep your scores (no room left for ") + failing + ").");
    EXPECT_FALSE(store.scoresLocked);
  }
}

}  // namespace
}  // namespace mordavel
