// Every system call under the kept files fails in turn, as a full or
// failing disk would fail it: the Nth call of a whole game fails, for N =
// 1, 2, ... until the game runs with no failure. The game is played by the
// session on the real files in a folder of its own: a first run writes the
// settings and makes a few moves, a second goes on to the game over, which
// goes into the score record. After each failure:
//   - the player was told, unless nothing came of it;
//   - what is kept is a whole game, the last or the one before, and the
//     next start goes on from it to the same end;
//   - the settings and the score record are whole: the last or the one
//     before.
//
// The test runs a sample of N (all near the starts and the game over,
// every eleventh between; fewer under the sanitizers); MORDAVEL_FAULT_EVERY=1 runs every N, MORDAVEL_FAULT_ERRNO=ENOSPC
// fails them with ENOSPC instead of EIO (tools/fault-sweep.sh runs both).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/chance.h"
#include "app/game.h"
#include "formats/scores.h"
#include "session/kept_session.h"
#include "session/kept_settings.h"
#include "session/score_record.h"
#include "stores/failing_calls.h"
#include "stores/file_store.h"
#include "support/files.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

constexpr std::uint32_t kSeed = 7;
constexpr int kFirstRunMoves = 6;
constexpr int kMostMoves = 3000;

const WindowSettings kOldSettings{1, false};
const WindowSettings kNewSettings{2, true, 10, 20, 900, 700};
const ScoreLine kEarlierGame{1700000000, false, 55, 4, 1, 20};

// The folders a player's game keeps its files in.
struct Home {
  testing::TempDir home{"mordavel-faults", testing::memoryScratch()};
  std::string folder(const char* name) const { return (home.path() / name / "mordavel").string(); }
  std::unique_ptr<FileStore> store() const {
    return std::make_unique<FileStore>(folder("state"), folder("data"), folder("config"));
  }
};

// One run of the game, as the terminal plays it: the headless front end on
// the real files, each move a choice of what is on screen that depends
// only on the story so far. The player waits for each move to be written
// before the next: which calls a game makes, and in what order, is then
// the same every time.
class Run {
 public:
  explicit Run(const Home& home) : store_(home.store()), game_(*store_, kSeed) { noteTold(); }

  void move() {
    game_.move();
    noteTold();
  }
  void playToTheEnd() {
    for (int m = 0; m < kMostMoves && !ended(); ++m) move();
  }
  // Writes the settings where the session writes; written says how it went.
  void writeSettings(const WindowSettings& settings) {
    game_.session().writeLater([this, settings] {
      settingsWritten = KeptSettings(*store_).write(settings, settingsError);
    });
  }
  // Leaves the game, as the programs do at their end.
  void leave() {
    finished = game_.finish();
    if (finished) noteTold();
  }

  std::string story() const { return game_.story(); }
  bool ended() const { return game_.ended(); }
  bool resumed() const { return game_.resumed(); }
  const std::string& kept() const { return game_.kept; }
  // Told outside the story; the game over's place.
  const std::vector<std::string>& notices() const { return game_.notices; }
  const std::vector<std::string>& places() const { return game_.places; }

  bool finished = true;
  bool settingsWritten = false;
  std::string settingsError;
  // The story of the last keep the player was told of: one after which no
  // trouble stood, by a copy that keeps the game. Empty: none.
  std::string toldKept;

 private:
  void noteTold() {
    KeptSession& session = game_.session();
    if (session.keeping() && session.keepTrouble().empty()) toldKept = story();
  }

  std::unique_ptr<FileStore> store_;
  testing::HeadlessGame game_;
};

// What a player had kept before this game: settings and an earlier score.
void keptBefore(const Home& home) {
  const auto store = home.store();
  std::string error;
  ASSERT_TRUE(KeptSettings(*store).write(kOldSettings, error)) << error;
  ASSERT_TRUE(ScoreRecord(*store).add(kEarlierGame, error)) << error;
}

// The game that no failure touched: its story after the start and after
// each move, to its game over.
struct Untouched {
  std::vector<std::string> stories;
  std::vector<std::string> calls;  // the system calls of the two runs below
  ScoreLine score;
};

// What a run that has ended left and told.
struct Told {
  explicit Told(const Run& run)
      : resumed(run.resumed()),
        finished(run.finished),
        settingsWritten(run.settingsWritten),
        kept(run.kept()),
        story(run.story()),
        toldKept(run.toldKept),
        settingsError(run.settingsError),
        notices(run.notices()),
        places(run.places()) {}
  bool resumed, finished, settingsWritten;
  std::string kept, story, toldKept, settingsError;
  std::vector<std::string> notices, places;
};

// The two runs of one game: the settings and a few moves, then the rest.
struct TwoRuns {
  std::optional<Told> first, second;
};

TwoRuns playTwoRuns(const Home& home) {
  TwoRuns runs;
  {
    // The first program ends before the second starts.
    Run first(home);
    first.writeSettings(kNewSettings);
    for (int m = 0; m < kFirstRunMoves; ++m) first.move();
    first.leave();
    runs.first.emplace(first);
  }
  Run second(home);
  second.playToTheEnd();
  second.leave();
  runs.second.emplace(second);
  return runs;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return all;
}

Untouched untouched() {
  Untouched out;
  {
    Home home;
    keptBefore(home);
    Run run(home);
    out.stories.push_back(run.story());
    while (!run.ended() && out.stories.size() < kMostMoves) {
      run.move();
      out.stories.push_back(run.story());
    }
    run.leave();
  }
  Home home;
  keptBefore(home);
  testing::FailingCalls counting;
  {
    TwoRuns runs = playTwoRuns(home);
    EXPECT_EQ(joined(runs.first->notices) + joined(runs.second->notices), "");
    EXPECT_EQ(runs.second->kept, out.stories[kFirstRunMoves]);
    EXPECT_EQ(runs.second->story, out.stories.back());
  }
  out.calls = counting.calls();
  const auto store = home.store();
  const ScoreRecord::Read record = ScoreRecord(*store).read();
  EXPECT_EQ(record.lines.size(), 2u) << record.problem;
  if (record.lines.size() == 2) out.score = record.lines[1];
  return out;
}

// The same end of the same game: when it ended and its identity (random)
// differ from run to run.
bool sameGame(ScoreLine a, const ScoreLine& b) {
  a.when = b.when;
  a.game = b.game;
  return a == b;
}

// The copies of name moved aside in folder.
std::vector<std::string> brokenCopies(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& each : testing::namesIn(folder))
    if (each.rfind(name + ".broken-", 0) == 0) found.push_back(folder + "/" + each);
  return found;
}

// Which move of the untouched game a story is at, if any.
std::optional<std::size_t> moveOf(const Untouched& game, const std::string& story) {
  const auto at = std::find(game.stories.begin(), game.stories.end(), story);
  if (at == game.stories.end()) return std::nullopt;
  return static_cast<std::size_t>(at - game.stories.begin());
}

// Fails call n (with a disk that stays full: every call from n on that
// takes room), and checks everything the failure left.
void failCall(const Untouched& game, int n, int error, bool staysFull = false) {
  Home home;
  keptBefore(home);
  TwoRuns runs;
  std::string failed;
  {
    std::optional<testing::FailingCalls> failing;
    if (staysFull)
      failing.emplace(n, testing::FailingCalls::staysFull);
    else
      failing.emplace(n, error);
    runs = playTwoRuns(home);
    failed = failing->failed();
  }
  SCOPED_TRACE(std::string(staysFull ? "a disk full from call " : "failing call ") +
               std::to_string(n) + " (" + failed + ") of " + std::to_string(game.calls.size()));
  if (staysFull && failed.empty()) return;  // nothing after n took room
  ASSERT_FALSE(failed.empty()) << "the call was not made";
  const Told& first = *runs.first;
  const Told& second = *runs.second;
  std::vector<std::string> told = first.notices;
  told.insert(told.end(), second.notices.begin(), second.notices.end());
  if (!first.settingsWritten) told.push_back("settings: " + first.settingsError);
  const std::string whatWasTold = "told:" + joined(told);
  const std::size_t end = game.stories.size() - 1;

  // The second run went on from a whole game, the last one kept or the
  // one before, or (told) began one of its own; either way it played to
  // the same game over.
  bool differs = !second.resumed || moveOf(game, second.kept) != std::size_t{kFirstRunMoves};
  if (second.resumed) {
    const auto at = moveOf(game, second.kept);
    ASSERT_TRUE(at.has_value()) << "the game went on from a story no game had";
    EXPECT_GE(*at + 1, std::size_t{kFirstRunMoves}) << "more than the last move was lost";
    // The loss is bounded by the last keep the player was told of.
    if (!first.toldKept.empty()) {
      EXPECT_GE(*at, moveOf(game, first.toldKept).value_or(end + 1))
          << "a move told kept was lost";
    }
  }
  EXPECT_EQ(second.story, game.stories[end]);
  // The last move lost is told as the first run ends.
  if (second.resumed && second.kept != game.stories[kFirstRunMoves]) {
    EXPECT_FALSE(first.finished);
  }
  for (const Told* run : {&first, &second}) {
    if (run->finished) continue;
    ASSERT_FALSE(run->notices.empty());
    EXPECT_NE(run->notices.back().find("could not keep your last moves"), std::string::npos)
        << run->notices.back();
  }

  const auto store = home.store();
  // The settings: the new ones, or the old ones and the player told.
  std::string complaint;
  const std::optional<WindowSettings> settings = KeptSettings(*store).read(complaint);
  EXPECT_TRUE(complaint.empty()) << complaint;
  ASSERT_TRUE(settings.has_value()) << "the settings were lost";
  EXPECT_EQ(*settings, first.settingsWritten ? kNewSettings : kOldSettings);
  differs = differs || !first.settingsWritten;

  // The record: the earlier game and this one; or the earlier game alone,
  // this one not recorded; or, when it could not be read, this one alone
  // and the earlier record moved aside whole. The game's place is told
  // only when it is there, and anything else is told.
  const ScoreRecord::Read record = ScoreRecord(*store).read();
  EXPECT_TRUE(record.problem.empty()) << record.problem;
  ASSERT_FALSE(record.lines.empty()) << "the record lost its games";
  const bool recorded = sameGame(record.lines.back(), game.score);
  EXPECT_EQ(second.places.size(), recorded ? 1u : 0u);
  if (!(record.lines[0] == kEarlierGame)) {
    EXPECT_EQ(record.lines.size(), 1u);
    const std::vector<std::string> aside = brokenCopies(home.folder("data"), "scores");
    ASSERT_EQ(aside.size(), 1u) << "the earlier record is neither in the record nor aside";
    std::vector<ScoreLine> earlier;
    std::string why;
    EXPECT_TRUE(decodeRecord(testing::readAll(aside[0]), earlier, why)) << why;
    EXPECT_EQ(earlier, std::vector<ScoreLine>{kEarlierGame});
  } else {
    EXPECT_EQ(record.lines.size(), recorded ? 2u : 1u);
  }
  differs = differs || record.lines.size() != 2;

  // The next start shows the game as it ended, or goes on from what is
  // kept, if anything, to the same end; never from before the last keep
  // the player was told of.
  const std::string& toldKept = second.toldKept.empty() ? first.toldKept : second.toldKept;
  Run next(home);
  if (!toldKept.empty()) {
    EXPECT_TRUE(next.resumed()) << "the game told kept is lost";
  }
  if (next.resumed() && next.ended()) {
    EXPECT_EQ(next.kept(), game.stories[end]);
  } else if (next.resumed()) {
    const auto at = moveOf(game, next.kept());
    ASSERT_TRUE(at.has_value()) << "the kept game's story is no game's";
    EXPECT_LT(*at, end);
    if (!toldKept.empty()) {
      EXPECT_GE(*at, moveOf(game, toldKept).value_or(end + 1)) << "a move told kept was lost";
    }
    next.playToTheEnd();
    EXPECT_EQ(next.story(), game.stories[end]);
    differs = true;
  }
  EXPECT_TRUE(next.notices().empty()) << joined(next.notices());
  next.leave();
  // Each finished game (by its identity) is in the record at most once,
  // and there whenever its place was told. (A run that could not keep its
  // game plays one of its own, with the same end.)
  const ScoreRecord::Read after = ScoreRecord(*store).read();
  std::multiset<std::uint64_t> games;
  for (const ScoreLine& line : after.lines)
    if (sameGame(line, game.score)) games.insert(line.game);
  for (const std::uint64_t id : games) EXPECT_EQ(games.count(id), 1u) << "a game recorded twice";
  if (!second.places.empty() || !next.places().empty()) {
    EXPECT_FALSE(games.empty()) << "a place told for a game not in the record";
  }

  if (differs) {
    EXPECT_FALSE(told.empty()) << "a failure changed what was kept, and nobody was told";
  }
  // Whatever a program told, it told once.
  for (const std::vector<std::string>* run : {&first.notices, &second.notices}) {
    const std::set<std::string> once(run->begin(), run->end());
    EXPECT_EQ(once.size(), run->size()) << whatWasTold;
  }
}

int faultErrno() {
  const char* name = std::getenv("MORDAVEL_FAULT_ERRNO");
  if (name && std::strcmp(name, "ENOSPC") == 0) return ENOSPC;
  return EIO;
}

// The sample: every call from 8 before each lock to kSampleReach after
// it, and every kSampleStride-th. Under the sanitizers, where a game costs
// ten times as much, a smaller one.
#ifdef __SANITIZE_ADDRESS__
constexpr int kSampleReach = 16, kSampleStride = 61;
#else
constexpr int kSampleReach = 40, kSampleStride = 11;
#endif

TEST(FaultSweep, EveryCallThatFailsIsToldAndLeavesAWholeGameToGoOnFrom) {
  const Untouched game = untouched();
  ASSERT_GT(game.stories.size(), std::size_t{kFirstRunMoves + 1}) << "the game ended too soon";
  ASSERT_TRUE(game.stories.back().find("GAME OVER") != std::string::npos);
  const char* every = std::getenv("MORDAVEL_FAULT_EVERY");
  const int stride = every ? std::max(1, std::atoi(every)) : kSampleStride;
  // Near a lock: each start, with its reads, its first keeps and the
  // settings; the game over, with the score record and the keep of the
  // game as it ended.
  const int calls = static_cast<int>(game.calls.size());
  std::vector<bool> nearALock(static_cast<std::size_t>(calls) + 1);
  for (int n = 1; n <= calls; ++n)
    if (game.calls[static_cast<std::size_t>(n) - 1] == "flock")
      for (int near = std::max(1, n - 8); near <= std::min(calls, n + kSampleReach); ++near)
        nearALock[static_cast<std::size_t>(near)] = true;
  for (int n = 1; n <= calls; ++n) {
    if (!nearALock[static_cast<std::size_t>(n)] && n % stride != 0) continue;
    failCall(game, n, faultErrno());
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A disk that fills and stays full until the two runs are over: every keep
// from then on fails, each told; room comes back for the next start.
TEST(FaultSweep, ADiskThatStaysFullIsToldAndLosesNothingToldKept) {
  const Untouched game = untouched();
  const char* every = std::getenv("MORDAVEL_FAULT_EVERY");
  const int stride = every ? std::max(1, std::atoi(every)) : kSampleStride * 3;
  const int calls = static_cast<int>(game.calls.size());
  for (int n = 1; n <= calls; n += stride) {
    failCall(game, n, ENOSPC, true);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace mordavel
