// The kept game in the terminal, run for real through pipes: a game goes on
// at the next start, n or --new starts another, a finished game is kept no
// more, bad kept files are moved aside and told once, two copies at once
// keep one game between them, the ending signals keep the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "app/game.h"
#include "keep/kept_game.h"
#include "keep/kept_kinds.h"
#include "keep/kept_state.h"
#include "support/recording_platform.h"
#include "text/child.h"
#include "text/seeded_moves.h"

namespace mordavel::text_testing {
namespace {

namespace fs = std::filesystem;

// Every new game opens alike: the castle entrance has no dice in it.
const std::string& opening() {
  static const std::string text = runText({}, "").out;
  return text;
}

const std::string kGoesOn = " goes on; n starts a new game instead.\n";
const std::string kHasEnded = " has ended.\n";
const std::string kEast = "You decide to go east.\n\n";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A player's home, kept from one run of the game to the next.
class Home {
 public:
  ChildSetup setup() const {
    ChildSetup s;
    s.home = dir_.path();
    return s;
  }
  fs::path state() const { return fs::path(dir_.path()) / ".local/state/mordavel"; }
  fs::path game() const { return state() / "game"; }
  Finished run(const std::vector<std::string>& args, const std::string& input) const {
    return runText(args, input, setup());
  }
  // The entries of the state folder whose names start with prefix.
  std::vector<fs::path> entries(const std::string& prefix) const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(state(), ec))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
  }

 private:
  ScratchDir dir_;
};

// The story of the game kept in home, as far as its snapshot counts it;
// empty when none is kept.
std::string keptStory(const Home& home) {
  const LoadResult kept = readKeptInfo(readBytes(home.game() / "state"));
  return kept ? readBytes(home.game() / "story").substr(0, kept.info.story.length) : "";
}

// The story a run told after the line that says its game goes on.
// What follows the line that says the kept game goes on, or has ended.
std::string afterGoesOn(const std::string& out) {
  for (const std::string& line : {kGoesOn, kHasEnded})
    if (const auto at = out.find(line); at != std::string::npos)
      return out.substr(at + line.size());
  return "";
}

TEST(TextKept, AGameLeftGoesOnAtTheNextStartWithWhatTheLastMoveTold) {
  const Home home;
  const Finished first = home.run({"--seed", "5"}, "1\n");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string east = first.out.substr(first.out.find(kEast));
  const std::string toldEast = east.substr(0, east.find("Choices:"));

  const Finished again = home.run({}, "");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  // The last move's story, the line, the choices as they were.
  static const std::regex kLine("Your game from [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}" +
                                kGoesOn.substr(0, kGoesOn.size() - 1));
  const std::size_t line = again.out.find("Your game from ");
  ASSERT_NE(line, std::string::npos) << again.out;
  EXPECT_EQ(again.out.substr(0, line), toldEast);
  EXPECT_TRUE(std::regex_match(again.out.substr(line, again.out.find('\n', line) - line), kLine))
      << again.out;
  EXPECT_EQ(afterGoesOn(again.out), east.substr(east.find("Choices:")));
}

TEST(TextKept, TheMapIsToldOutsideTheStoryAndGoesOnWithTheGameUntilANewOne) {
  const Home home;
  const std::string hallway =
      "Map:\nYou are here: The Hallway.\nCastle Entrance: east to The Hallway (one way).\n"
      "The Hallway: south to a room not yet entered.\n";
  const Finished first = home.run({"--seed", "5"}, "1\nm\n");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find(hallway), std::string::npos) << first.out;
  const std::string kept = keptStory(home);
  ASSERT_NE(kept.find(kEast), std::string::npos);
  EXPECT_EQ(kept.find("Map:"), std::string::npos);
  EXPECT_EQ(kept.find("You are here"), std::string::npos);

  // The game that goes on has its map; a new game begins a new one.
  const Finished again = home.run({}, "m\nn\nm\n");
  ASSERT_EQ(again.status, 0) << again.err;
  const std::size_t resumed = again.out.find(hallway);
  EXPECT_NE(resumed, std::string::npos) << again.out;
  EXPECT_NE(again.out.find("Map:\nYou are here: Castle Entrance.\n"
                           "Castle Entrance: east to a room not yet entered.\n",
                           resumed),
            std::string::npos)
      << again.out;
}

TEST(TextKept, AGameGoesOnAsIfItHadNeverBeenLeftWhereverItIsCut) {
  // Moves that are choices wherever the seed leads: the first action button,
  // the fixed buttons, and a restart whenever the game is over.
  const std::string moves = "1\ni\n1\ns\n2\n1\nc\n3\n1\n2\nr\n1\n4\n1\n3\n2\n1\nr\n1\n1\n";
  const auto story = [](const std::string& out) {
    static const std::regex kPlace("(^|\n)Your best: [^\n]*\n");
    static const std::regex kFrontEnd(
        "(^|\n)(Choices:\n([^\n]*: [^\n]*\n)*([icsrhv] [^\n]*\n)?|Type [^\n]*q quits\\.\n)");
    return std::regex_replace(std::regex_replace(out, kPlace, "$1"), kFrontEnd, "$1");
  };
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < moves.size(); at = moves.find('\n', at) + 1)
      out.push_back(moves.substr(at, moves.find('\n', at) - at + 1));
    return out;
  }();
  const std::string whole = story(Home().run({"--seed", "31"}, moves).out);
  int wentOn = 0, ended = 0;
  for (std::size_t cut = 1; cut < lines.size(); ++cut) {
    const Home home;
    std::string before, after;
    for (std::size_t i = 0; i < lines.size(); ++i) (i < cut ? before : after) += lines[i];
    const Finished first = home.run({"--seed", "31"}, before);
    const Finished second = home.run({}, after);
    // A game that has ended comes back as it ended, for r to restart.
    const std::size_t over = first.out.rfind("GAME OVER");
    const bool hasEnded = over != std::string::npos && over > first.out.rfind("Mordavel, v1.0");
    ASSERT_NE(second.out.find(hasEnded ? kHasEnded : kGoesOn), std::string::npos)
        << "cut " << cut << ":\n" << second.out;
    EXPECT_EQ(story(first.out) + story(afterGoesOn(second.out)), whole) << "cut after move " << cut;
    ++(hasEnded ? ended : wentOn);
  }
  EXPECT_GT(wentOn, 0);
  EXPECT_GT(ended, 0);
}

TEST(TextKept, NStartsANewGameWithTheIntroductionAndTheOldOneBecomesTheBackup) {
  const Home home;
  const Finished first = home.run({"--seed", "5"}, "1\n");
  const std::string kept = keptStory(home);
  ASSERT_NE(kept.find(kEast), std::string::npos);

  const Finished fresh = home.run({}, "n\n");
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(afterGoesOn(fresh.out), first.out.substr(first.out.rfind("Choices:")) + opening());
  EXPECT_EQ(readBytes(home.state() / "backup" / "story"), kept);

  // The new game is the one kept now; n is offered only before a move.
  const Finished moved = home.run({}, "1\nn\n");
  EXPECT_NE(moved.out.find(kGoesOn), std::string::npos);
  EXPECT_NE(afterGoesOn(moved.out).find(kEast), std::string::npos) << moved.out;
  EXPECT_EQ(afterGoesOn(moved.out).find("GAME INTRODUCTION"), std::string::npos) << moved.out;
  EXPECT_NE(afterGoesOn(moved.out).find("Type 1, i, c, s, h or v;"), std::string::npos);
}

TEST(TextKept, NewOnTheCommandLineStartsAfreshAndKeepsTheOldGameAside) {
  const Home home;
  home.run({"--seed", "5"}, "1\n");
  const Finished fresh = home.run({"--new"}, "");
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(fresh.out, opening());
  EXPECT_TRUE(fs::exists(home.state() / "backup" / "state"));
  EXPECT_NE(home.run({}, "").out.find(kGoesOn), std::string::npos);
}

// Each row spoils the kept game of a run that went east, its own way.
struct Spoiled {
  const char* name;
  std::function<void(const fs::path& game)> spoil;
};

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(TextKept, AGameWithALifetimesStoryGoesOnWithItsLastMove) {
  const Home home;
  const Finished first = home.run({"--seed", "5"}, "1\n");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string east = first.out.substr(first.out.find(kEast));
  // Years of play before that move, kept as a version without checkpoints
  // kept them: the whole story is checked, a piece at a time.
  std::string story;
  while (story.size() < (std::size_t{3} << 20)) story += "You go east, then west.\n\n";
  story += readBytes(home.game() / "story");
  writeBytes(home.game() / "story", story);
  KeptState state;
  ASSERT_TRUE(decodeKept(readBytes(home.game() / "state"), state));
  state.info.story = StoryChecksum::of(story);
  writeBytes(home.game() / "state", encodeKept(state));

  const Finished again = home.run({}, "");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out.substr(0, again.out.find("Your game from ")),
            east.substr(0, east.find("Choices:")));
  EXPECT_EQ(afterGoesOn(again.out), east.substr(east.find("Choices:")));
}

void replaceWith(const fs::path& path, const std::function<void(const fs::path&)>& make) {
  fs::remove(path);
  make(path);
}

// A snapshot of a game whose state breaks a rule, under a frame and a story
// mark that are right: only the game can refuse it.
void keepBrokenGame(const fs::path& game, const std::function<void(Game&)>& breakRule) {
  testing::RecordingPlatform platform;
  Chance chance;
  Game broken(platform, chance);
  broken.app.Init();
  breakRule(broken);
  KeptInfo info;
  info.story = StoryChecksum::of(readBytes(game / "story"));
  writeBytes(game / "state", testing::keptBytes(broken, info));
}

// The snapshot as the next version would frame it.
void keepAsNewerVersion(const fs::path& game) {
  std::string bytes = readBytes(game / "state");
  const std::uint32_t newer = kKeptFormat + 1;
  std::memcpy(&bytes[8], &newer, 4);
  const std::uint32_t crc = crc32(std::string_view(bytes).substr(20), crc32(bytes.substr(0, 16)));
  std::memcpy(&bytes[16], &crc, 4);
  writeBytes(game / "state", bytes);
}

const Spoiled kSpoiled[] = {
    {"Truncated", [](const fs::path& g) { fs::resize_file(g / "state", fs::file_size(g / "state") / 2); }},
    {"BitFlipped",
     [](const fs::path& g) {
       std::string bytes = readBytes(g / "state");
       bytes[bytes.size() / 2] ^= 0x10;
       writeBytes(g / "state", bytes);
     }},
    {"Empty", [](const fs::path& g) { writeBytes(g / "state", ""); }},
    {"NewerVersion", keepAsNewerVersion},
    {"AFolder", [](const fs::path& g) { replaceWith(g / "state", [](auto p) { fs::create_directory(p); }); }},
    {"AFifo", [](const fs::path& g) { replaceWith(g / "state", [](auto p) { mkfifo(p.c_str(), 0600); }); }},
    {"ALinkToDevZero",
     [](const fs::path& g) { replaceWith(g / "state", [](auto p) { fs::create_symlink("/dev/zero", p); }); }},
    {"ALinkLoop",
     [](const fs::path& g) {
       replaceWith(g / "state", [&](auto p) { fs::create_symlink(g / "loop", p); });
       fs::create_symlink(g / "state", g / "loop");
     }},
    {"Sparse8GB", [](const fs::path& g) { fs::resize_file(g / "state", std::uintmax_t{8} << 30); }},
    {"RoomOutOfRange", [](const fs::path& g) { keepBrokenGame(g, [](Game& b) { b.app.currentRm = 42; }); }},
    {"WoundLevelOutOfRange",
     [](const fs::path& g) {
       keepBrokenGame(g, [](Game& b) { b.entities.GetEntityPtr(1)->hp = 99; });
     }},
    {"AStoryNotItsOwn",
     [](const fs::path& g) {
       std::string story = readBytes(g / "story");
       story[story.size() / 2] ^= 0x01;
       writeBytes(g / "story", story);
     }},
    {"AStoryCutShort", [](const fs::path& g) { fs::resize_file(g / "story", 100); }},
};

class TextKeptBadFile : public ::testing::TestWithParam<Spoiled> {};

TEST_P(TextKeptBadFile, IsToldOnceMovedAsideAndANewGameBeginsAtOnce) {
  const Home home;
  ASSERT_EQ(home.run({"--seed", "5"}, "1\n").status, 0);
  GetParam().spoil(home.game());

  TextChild game({}, home.setup());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(game.waitForOutput("Choices:"));
  const auto ready = std::chrono::steady_clock::now() - started;
  const Finished run = game.finish();
  EXPECT_LT(ready, std::chrono::seconds(2));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  static const std::regex kTold(
      "Your kept game could not be read \\([^\n]+\\), so a new game begins\\. "
      "The old one is kept as [^\n]*/game\\.broken-[0-9]{8}-[0-9]{6}\\.\n");
  const std::size_t told = run.out.find('\n') + 1;
  EXPECT_TRUE(std::regex_match(run.out.substr(0, told), kTold)) << run.out.substr(0, told);
  EXPECT_EQ(run.out.substr(told), opening());
  EXPECT_EQ(count(run.out, "could not be read"), 1u);
  EXPECT_EQ(home.entries("game.broken-").size(), 1u);

  // The new game is kept: the next start goes on with it, and is told
  // nothing more.
  const Finished next = home.run({}, "");
  EXPECT_NE(next.out.find(kGoesOn), std::string::npos) << next.out;
  EXPECT_EQ(count(next.out, "could not be read"), 0u);
}

INSTANTIATE_TEST_SUITE_P(TextKept, TextKeptBadFile, ::testing::ValuesIn(kSpoiled),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TextKept, AGameKilledOutrightGoesOnAtTheNextStartForNoLockOutlivesItsHolder) {
  const Home home;
  {
    TextChild holder({"--seed", "5"}, home.setup());
    holder.send("1\n");
    ASSERT_TRUE(holder.waitForOutput("Choices:\n1: Go South"));
    // Once the step east is on disk.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (keptStory(home).find(kEast) == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the step east was never kept";
      usleep(10000);
    }
    kill(holder.pid(), SIGKILL);
    holder.finish();
  }
  const Finished next = home.run({}, "");
  EXPECT_EQ(next.out.rfind(kEast, 0), 0u) << next.out;
  EXPECT_NE(next.out.find(kGoesOn), std::string::npos);
  EXPECT_EQ(next.out.find("already running"), std::string::npos);
}

TEST(TextKept, TheEndingSignalsKeepTheGameBeforeTheProgramEnds) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const Home home;
    TextChild game({"--seed", "5"}, home.setup());
    game.send("1\n");
    ASSERT_TRUE(game.waitForOutput("Choices:\n1: Go South"));
    kill(game.pid(), sig);
    EXPECT_EQ(game.finish().status, 128 + sig);
    const Finished next = home.run({}, "");
    EXPECT_EQ(next.out.rfind(kEast, 0), 0u) << "after signal " << sig << ":\n" << next.out;
  }
}

TEST(TextKept, AFolderThatCannotBeWrittenIsToldOnceAndTheGamePlaysOn) {
  ScratchDir dir;
  writeFile(dir.path() + "/file", "a file where a folder should be");
  ChildSetup setup;
  setup.env["XDG_STATE_HOME"] = dir.path() + "/file/state";
  const Finished run = runText({"--seed", "5"}, "1\n", setup);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string told =
      "Mordavel cannot keep your game (cannot make " + dir.path() +
      "/file/state: Not a directory): you can play, but this game will not be kept.\n";
  EXPECT_EQ(run.out.substr(0, told.size() + opening().size()), told + opening());
  EXPECT_NE(run.out.find(kEast), std::string::npos);
  EXPECT_EQ(count(run.out, "cannot keep"), 1u);
}

TEST(TextKept, AScoreRecordThatCannotBeWrittenIsToldOnceAndTheGamePlaysOn) {
  const SeededMoves toTheEnd(7, 2000, true);
  ASSERT_TRUE(toTheEnd.ended) << "no game over in " << toTheEnd.keys.size() << " moves";
  ScratchDir dir;
  writeFile(dir.path() + "/file", "a file where a folder should be");
  ChildSetup setup;
  setup.env["XDG_DATA_HOME"] = dir.path() + "/file/data";
  const Finished run = runText({"--seed", "7"}, toTheEnd.input() + "r\n1\n", setup);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string told = "Mordavel cannot keep your scores (cannot make " + dir.path() +
                           "/file/data: Not a directory).\n";
  EXPECT_EQ(count(run.out, told), 1u) << run.out;
  EXPECT_EQ(count(run.out, "Your best: "), 0u);
  EXPECT_EQ(count(run.out, "GAME OVER\n"), 1u);
  EXPECT_NE(run.out.find("Restart Game\n\nGame has been reset.\n\nMordavel, v1.0"),
            std::string::npos);
}

TEST(TextKept, AGameThatCannotBeKeptAsTheProgramEndsIsToldAndTheExitStatusSaysSo) {
  // No file may grow past 16 KB: once the story passes that, no keep can
  // add to it, and the moves since the last keep are lost at the end.
  const SeededMoves moves(3, 80);
  ASSERT_FALSE(moves.ended);
  ASSERT_GT(moves.story.size(), 20000u);
  ChildSetup setup;
  setup.fileSizeLimit = 16 << 10;
  const Finished run = runText({"--seed", "3"}, moves.input() + "q\n", setup);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(count(run.out, "Mordavel could not keep your game ("), 1u);
  EXPECT_EQ(count(run.err, "mordavel-text: Mordavel could not keep your last moves ("), 1u) << run.err;
  // The last word is the last message: nothing about trying again follows.
  const std::string last = "): the game goes on next time from where it was last kept.\n";
  ASSERT_GE(run.err.size(), last.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last) << run.err;
  EXPECT_EQ(count(run.err, "tries again"), 0u) << run.err;
}

// Ended by a signal while its keeps fail, the program says so and its
// status is the failure's, not the signal's.
TEST(TextKept, ASignalWhileKeepingFailsEndsWithTheFailuresStatus) {
  const SeededMoves moves(3, 80);
  ChildSetup setup;
  setup.fileSizeLimit = 16 << 10;
  TextChild game({"--seed", "3"}, setup);
  game.send(moves.input());
  ASSERT_TRUE(game.waitForOutput("Mordavel could not keep your game ("));
  kill(game.pid(), SIGTERM);
  const Finished run = game.finish();
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(count(run.err, "mordavel-text: Mordavel could not keep your last moves ("), 1u)
      << run.err;
}

TEST(TextKept, EachGameOverOfARunCountsTheGamesThatEndedBeforeIt) {
  // Random moves restart each game that ends; the record written after one
  // game over is read at the next, however quick the next one is.
  const SeededMoves moves(7, 3000);
  const Home home;
  const Finished run = home.run({"--seed", "7"}, moves.input());
  ASSERT_EQ(run.status, 0) << run.err;
  static const std::regex kPlace("this game: [0-9]+(st|nd|rd|th) of ([0-9]+)\\.\n");
  std::vector<int> sizes;
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), kPlace);
       it != std::sregex_iterator(); ++it)
    sizes.push_back(std::stoi((*it)[2]));
  ASSERT_GE(sizes.size(), 3u) << "too few game overs for seed 7";
  EXPECT_EQ(sizes.size(), count(run.out, "GAME OVER\n"));
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], static_cast<int>(i) + 1);
}

TEST(TextKept, TwoCopiesStartedAtOnceKeepOneGameBetweenThemAndLoseNone) {
  constexpr const char* kBusy =
      "Mordavel is already running and keeps your game there: this game will not be kept.\n";
  const Home home;
  for (int round = 0; round < 50; ++round) {
    // Every other round starts with no game kept.
    if (round % 2 == 1) fs::remove_all(home.game());
    auto a = std::make_unique<TextChild>(std::vector<std::string>{}, home.setup());
    auto b = std::make_unique<TextChild>(std::vector<std::string>{}, home.setup());
    ASSERT_TRUE(a->waitForOutput("Choices:") && b->waitForOutput("Choices:")) << "round " << round;
    // Both are past the lock: each takes a step and leaves.
    a->send("1\n");
    b->send("1\n");
    const Finished first = a->finish(), second = b->finish();
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    const bool firstKept = first.out.find(kBusy) == std::string::npos;
    const bool secondKept = second.out.find(kBusy) == std::string::npos;
    ASSERT_NE(firstKept, secondKept) << "round " << round << ":\n" << first.out << "\n---\n"
                                     << second.out;
    const Finished& unkept = firstKept ? second : first;
    EXPECT_EQ(unkept.out.substr(0, std::string(kBusy).size() + opening().size()),
              kBusy + opening());
    // What the keeper did is what the next start goes on with.
    const Finished next = home.run({}, "");
    const std::size_t line = next.out.find("Your game from ");
    ASSERT_NE(line, std::string::npos) << "round " << round << ":\n" << next.out;
    EXPECT_NE((firstKept ? first : second).out.find(next.out.substr(0, line)), std::string::npos)
        << "round " << round << ": the game goes on from\n" << next.out.substr(0, line);
    EXPECT_EQ(next.out.find("could not be read"), std::string::npos);
    EXPECT_TRUE(home.entries("game.broken-").empty());
  }
}

}  // namespace
}  // namespace mordavel::text_testing
