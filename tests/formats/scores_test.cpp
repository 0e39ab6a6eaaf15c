// The record of finished games: what a game over says of its place, what
// the record keeps, and two copies adding at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "keep/kept_game.h"
#include "support/temp_dir.h"
#include "support/wait_child.h"
#include "formats/scores.h"
#include "session/score_record.h"
#include "stores/file_store.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMarch12 = 1741737600;  // 2025-03-12 00:00 UTC

// Builds a score line where only the score, the day offset and the outcome vary; rooms, kills and
// treasure stay at 7, 1 and 12. Two lines built with the same arguments therefore compare equal,
// which the record tests rely on when they look lines up with find or ==.
ScoreLine game(std::int32_t score, std::int64_t day = 0, bool escaped = false) {
  ScoreLine s;
  // Each day adds 86400 seconds, so game(5, 2) is dated two days after kMarch12.
  s.when = kMarch12 + day * 86400;
  s.escaped = escaped;
  s.score = score;
  s.rooms = 7;
  s.kills = 1;
  s.treasure = 12;
  return s;
}

// A record's text with the checksum line it needs.
std::string signedRecord(const std::string& body) {
  // Nine bytes hold the eight hex digits snprintf writes for the checksum, plus the terminating
  // null.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", crc32(body));
  // The checksum covers the body alone, and the "end" line follows it. A test can thus hand in a
  // body whose checksum holds and reach the checks on each line.
  return body + "end " + hex + "\n";
}

// Gives each test a fresh temporary home, and the data folder under it where the score files are
// kept.
class ScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // placeInRecord and recordTable print dates. Setting TZ to UTC and calling tzset makes their
    // text match the expected strings wherever the tests run.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  testing::TempDir home_{"mordavel-scores"};
  // Initialized from home_, which is declared first, so home_ is built before folder_ reads its
  // path; swapping the two members would read an unbuilt object.
  const std::string folder_ = (home_.path() / "data" / "mordavel").string();
};

TEST_F(ScoresTest, AGameOverToldItsPlaceAmongTheGamesBefore) {
  struct Case {
    std::vector<std::int32_t> before;
    std::int32_t score;
    const char* told;
  };
  // Earlier games are all dated day 0 and the new game day 3. Ties count in the new game's favour:
  // after {50, 50} a new 50 is 1st of 3. In the eleven-game case only 470, 300, 200, 100 and 90
  // beat 85, so it is 6th of 12.
  const Case cases[] = {
      {{}, 85, "Your best: 85 on 2025-03-15; this game: 1st of 1."},
      {{470, 90, 85, 300, 12, 5, 0, 60, 70, 200, 100}, 85,
       "Your best: 470 on 2025-03-12; this game: 6th of 12."},
      {{50, 50}, 50, "Your best: 50 on 2025-03-12; this game: 1st of 3."},
      {{10}, 5, "Your best: 10 on 2025-03-12; this game: 2nd of 2."},
      {{10, 9}, 5, "Your best: 10 on 2025-03-12; this game: 3rd of 3."},
  };
  for (const Case& c : cases) {
    std::vector<ScoreLine> before;
    for (auto score : c.before) before.push_back(game(score));
    // Dating the new game three days later shows whose date the best takes; in the empty case the
    // new game is the best, so the date is its own.
    EXPECT_EQ(placeInRecord(before, game(c.score, 3)), c.told);
  }
  // The best is dated by the game that made it.
  EXPECT_EQ(placeInRecord({game(5, 0), game(90, 2)}, game(1, 4)),
            "Your best: 90 on 2025-03-14; this game: 3rd of 3.");
}

TEST_F(ScoresTest, PlacesPastTenAreSaidAsTheyAreSpoken) {
  const std::pair<int, const char*> places[] = {{11, "11th"},   {12, "12th"},   {13, "13th"},
                                                {21, "21st"},   {22, "22nd"},   {23, "23rd"},
                                                {101, "101st"}, {111, "111th"}, {112, "112th"}};
  for (const auto& [place, said] : places) {
    // The best hundred first, then better games than this one among the
    // latest: all of them stay in the record.
    std::vector<ScoreLine> before;
    // The first hundred scores are above 5000 and any more are above 1000, so every earlier game
    // beats the new score of 1. For place 112, 111 earlier games outrank it and it is told 112th.
    for (int i = 1; i < place; ++i) before.push_back(game(i <= 100 ? 5000 + i : 1000 + i, 0));
    const std::string told = placeInRecord(before, game(1, 1));
    EXPECT_NE(told.find(std::string("this game: ") + said + " of "), std::string::npos) << told;
  }
}

TEST_F(ScoresTest, TheRecordKeepsTheBestHundredAndTheLatestHundredInTheOrderPlayed) {
  std::vector<ScoreLine> played;
  // Because 37 and 301 share no factor, (i * 37) % 301 gives all 300 games different scores: game
  // 1 scores 37, game 9 scores 32. The best hundred is then unambiguous.
  for (int i = 0; i < 300; ++i) played.push_back(game((i * 37) % 301, i));
  const std::vector<ScoreLine> kept = boundedRecord(played);
  std::vector<ScoreLine> best = played;
  // The expected best hundred is worked out here on its own, not through boundedRecord.
  std::stable_sort(best.begin(), best.end(),
                   [](const ScoreLine& a, const ScoreLine& b) { return a.score > b.score; });
  best.resize(100);
  for (int i = 0; i < 300; ++i) {
    // Games are dated by index, so the last hundred by index are also the latest by time.
    const bool latest = i >= 200;
    const bool among = std::find(best.begin(), best.end(), played[i]) != best.end();
    const bool inKept = std::find(kept.begin(), kept.end(), played[i]) != kept.end();
    EXPECT_EQ(inKept, latest || among) << "game " << i << " scoring " << played[i].score;
  }
  // What is kept stays in play order, not in score order.
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(),
                             [](const ScoreLine& a, const ScoreLine& b) { return a.when < b.when; }));
}

TEST_F(ScoresTest, ARecordReadsBackAsWrittenAndAnyChangeToItIsRefused) {
  const std::vector<ScoreLine> lines = {game(470, 0, true), game(12, 1), game(0, 2)};
  const std::string text = encodeRecord(lines);
  // 57 characters cover the 18-character header, the 30-character first line and the first nine
  // digits of the second line's time, 1741824000.
  EXPECT_EQ(text.substr(0, 57),
            "mordavel scores 1\n1741737600 escaped 470 7 1 12\n174182400");
  std::vector<ScoreLine> back;
  std::string why;
  ASSERT_TRUE(decodeRecord(text, back, why)) << why;
  EXPECT_EQ(back, lines);
  // A game's identity ends its line; lines written before games had one
  // (as above) read as they always did.
  ScoreLine identified = game(30, 3);
  // Written as sixteen hex digits at the end of the line, after treasure. Day 3 gives the time
  // 1741996800 seen below.
  identified.game = 0x0123456789abcdefu;
  const std::string withIdentity = encodeRecord({lines[0], identified});
  EXPECT_NE(withIdentity.find("\n1741996800 died 30 7 1 12 0123456789abcdef\n"), std::string::npos)
      << withIdentity;
  ASSERT_TRUE(decodeRecord(withIdentity, back, why)) << why;
  EXPECT_EQ(back, (std::vector<ScoreLine>{lines[0], identified}));

  std::string flipped = text;
  // Character 30 lies inside the first score line, so flipping one of its bits keeps the text
  // readable but breaks the checksum. A refused read also leaves back empty.
  flipped[30] ^= 1;
  EXPECT_FALSE(decodeRecord(flipped, back, why));
  EXPECT_EQ(why, "its checksum does not match");
  EXPECT_TRUE(back.empty());
  // Refused: an empty text, a text cut short inside its checksum line, an empty record missing the
  // first character of its header, and a checksum line with no header.
  for (const std::string& bad : {std::string(""), text.substr(0, text.size() - 3),
                                 encodeRecord({}).substr(1), std::string("end 00000000\n")}) {
    EXPECT_FALSE(decodeRecord(bad, back, why)) << bad;
  }
  // A line out of range, under a checksum that matches.
  for (const char* line : {"1 died 5 20 0 0\n", "1 won 5 3 0 0\n", "1 died -5 3 0 0\n",
                                  "1 died 5 3 0\n", "1 died 5 3 0 0 0\n",
                                  "1 died 5 3 0 0 0000000000000000\n", "1 died 5 3 0 0 abc\n",
                                  "1 died 5 3 0 0 0123456789abcdeg\n",
                                  "1 died 5 3 0 0 0123456789abcdef0\n"}) {
    // Each line breaks a single rule while its checksum holds, so the reason given must be the
    // range one. The rules broken are a fourth field of 20, the outcome "won", a negative score,
    // too few or too many fields, and identities of the wrong length or with a non-hex digit.
    EXPECT_FALSE(decodeRecord(signedRecord(std::string("mordavel scores 1\n") + line), back, why))
        << line;
    EXPECT_EQ(why, "a line of it is out of range") << line;
  }
}

TEST_F(ScoresTest, AddingKeepsTheRecordPrivateAndABrokenOneIsMovedAsideNotLost) {
  FileStore files("", folder_, "");
  ScoreRecord record(files);
  std::string error;
  ASSERT_TRUE(record.add(game(40), error)) << error;
  ASSERT_TRUE(record.add(game(50, 1), error)) << error;
  EXPECT_EQ(record.read().lines, (std::vector<ScoreLine>{game(40), game(50, 1)}));
  // The file is created readable and writable by its owner alone.
  EXPECT_EQ(fs::status(files.where(Store::Item::Scores)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Text appended after the checksum line makes the whole file fail its check. The next add starts
  // a fresh record holding only the new game.
  std::ofstream(files.where(Store::Item::Scores), std::ios::app) << "more\n";
  EXPECT_EQ(record.read().problem, "its checksum does not match");
  ASSERT_TRUE(record.add(game(60, 2), error)) << error;
  EXPECT_EQ(record.read().lines, std::vector<ScoreLine>{game(60, 2)});
  // Exactly one copy of the broken file is left beside the record, under the "scores.broken-"
  // prefix.
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(folder_))
    aside += entry.path().filename().string().rfind("scores.broken-", 0) == 0;
  EXPECT_EQ(aside, 1);
}

// The same game's end played again (a keep lost after its score went in)
// is not recorded twice; its place is told among the games before it.
TEST_F(ScoresTest, AGameIsRecordedOnceWhateverTimesItsEndIsAdded) {
  FileStore files("", folder_, "");
  ScoreRecord record(files);
  // once carries identity 7, and again is the same game 60 seconds later. Adding again succeeds,
  // yet the record keeps once with its first time. before gets the record without that game, so
  // its place is told among game(50) alone.
  ScoreLine once = game(40, 1);
  once.game = 7;
  std::string error;
  ASSERT_TRUE(record.add(game(50), error)) << error;
  ASSERT_TRUE(record.add(once, error)) << error;
  ScoreLine again = once;
  again.when += 60;
  ScoreRecord::Read before;
  ASSERT_TRUE(record.add(again, error, &before)) << error;
  EXPECT_EQ(record.read().lines, (std::vector<ScoreLine>{game(50), once}));
  EXPECT_EQ(before.lines, std::vector<ScoreLine>{game(50)});
  // Games without an identity (none given) are each a game.
  ASSERT_TRUE(record.add(game(50), error)) << error;
  EXPECT_EQ(record.read().lines.size(), 3u);
}

TEST_F(ScoresTest, ALockThatIsNotAPlainFileIsMovedAsideAndTheGameIsRecorded) {
  // Three things stand in the way of the lock: a directory with content, a named pipe and a
  // symlink. Each must be moved aside under a "scores.lock.broken-" name and replaced by a plain
  // file. symlink_status checks the lock itself, not what a link points to.
  const std::vector<std::function<void(const fs::path&)>> spoil = {
      [](const fs::path& lock) { fs::create_directories(lock / "in the way"); },
      [](const fs::path& lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); },
      [](const fs::path& lock) { fs::create_symlink("/dev/null", lock); },
  };
  for (std::size_t i = 0; i < spoil.size(); ++i) {
    SCOPED_TRACE(i);
    // Each case starts from an empty folder, so leftovers from the case before do not count in the
    // tally.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    spoil[i](fs::path(folder_) / "scores.lock");
    FileStore files("", folder_, "");
    ScoreRecord record(files);
    std::string error;
    ASSERT_TRUE(record.add(game(70, 3), error)) << error;
    EXPECT_EQ(record.read().lines, std::vector<ScoreLine>{game(70, 3)});
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(folder_) / "scores.lock")));
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder_))
      aside += entry.path().filename().string().rfind("scores.lock.broken-", 0) == 0;
    EXPECT_EQ(aside, 1);
  }
}

TEST_F(ScoresTest, TwoCopiesAddingAtOnceLoseNoGame) {
  // Two forked children each add 40 games with distinct scores, c * 1000 + i. They leave through
  // _exit, so gtest's exit handling does not run in them. If each add holds the lock, all 80 games
  // survive.
  constexpr int kEach = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      FileStore files("", folder_, "");
      ScoreRecord record(files);
      std::string error;
      for (int i = 0; i < kEach; ++i)
        if (!record.add(game(c * 1000 + i, i), error)) _exit(1);
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    EXPECT_TRUE(testing::waitForChild(child, status)) << "a child adding games hung for 30 s";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  FileStore files("", folder_, "");
  // A fresh store in the parent reads the file once both children are done; an empty problem means
  // the record still passes its check.
  const ScoreRecord::Read read = ScoreRecord(files).read();
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.lines.size(), 2u * kEach);
}

TEST_F(ScoresTest, TheRecordIsShownBestFirst) {
  // Rows are ordered by score, not by input: 470 comes first though given second. The date column
  // prints in UTC, as set in SetUp.
  EXPECT_EQ(recordTable({}), "No finished games in the record yet.\n");
  EXPECT_EQ(recordTable({game(12, 1), game(470, 0, true)}),
            "Place  Score  Outcome  Date              Rooms  Kills  Treasure\n"
            "  1st    470  escaped  2025-03-12 00:00      7      1        12\n"
            "  2nd     12  died     2025-03-13 00:00      7      1        12\n");
}

}  // namespace
}  // namespace mordavel
