// The real terminal game killed outright (SIGKILL) at random moments, many
// times in a row, often while it writes, and every next start made without
// --seed, so that it reads what the kill left: it goes on with a whole game,
// is never told that its file is broken, and never goes back past a keep
// the player was told of. What is kept is checked against the game the core
// plays for the same seed and moves.
//
// What the player is told was kept, from what the program printed:
// - a start that prints "Your game from ... goes on" (or "... has ended")
//   tells that the game it read is kept;
// - a run that ends by itself (its input ran out) with status 0 and no word
//   of a keep that failed tells that every move it was sent is kept, for it
//   waits for its keeps before it ends.
// The output of a move alone tells nothing: the terminal never waits for
// the disk, and the keeps of moves that come fast merge, so a kill may lose
// the moves since the last keep that landed.
//
// MORDAVEL_CRASH_RUNS sets how many runs (30 by default; the long run,
// tools/crash-kept-game.sh, makes several hundred); one in four is not
// killed and ends by itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "keep/kept_game.h"
#include "text/child.h"
#include "text/seeded_moves.h"

namespace mordavel::text_testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSeed = 77;

// The line a start that goes on from the kept game prints: it goes on, or,
// when it had ended, it shows that end.
bool toldItGoesOn(const std::string& out) {
  return out.find(" goes on; n starts a new game instead.\n") != std::string::npos ||
         out.find(" has ended.\n") != std::string::npos;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TextCrash, AGameKilledAtAnyMomentGoesOnWholeAndNeverGoesBackPastWhatWasTold) {
  const char* wanted = std::getenv("MORDAVEL_CRASH_RUNS");
  const int runs = wanted ? std::max(1, std::atoi(wanted)) : 30;
  const SeededMoves reference(kSeed, 4000);
  ScratchDir home;
  ChildSetup setup;
  setup.home = home.path();
  const fs::path game = fs::path(home.path()) / ".local/state/mordavel/game";

  std::mt19937 chance(12345);
  std::size_t kept = 0;  // moves of the reference in the kept game
  std::size_t told = 0;  // moves the player was last told were kept
  bool anyKept = false;
  int wentOn = 0, whileWriting = 0, nothingKept = 0, endedByItself = 0;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs));
    if (kept + 60 > reference.keys.size()) {
      fs::remove_all(game);  // the moves run out: the chain starts again
      anyKept = false;
    }
    if (!anyKept) kept = told = 0;
    const std::string input = reference.input(kept, 50);
    const std::size_t sent = std::min<std::size_t>(50, reference.keys.size() - kept);

    // Without --seed the start reads what the last kill left; a seeded
    // game goes on with its own dice.
    TextChild child(anyKept ? std::vector<std::string>{}
                            : std::vector<std::string>{"--seed", std::to_string(kSeed)},
                    setup);
    child.send(input);
    const bool killing = chance() % 4 != 0;
    if (killing) {
      std::this_thread::sleep_for(std::chrono::microseconds(chance() % 40000));
      kill(child.pid(), SIGKILL);
    }
    const Finished done = child.finish();

    ASSERT_EQ(done.out.find("could not be read"), std::string::npos) << done.out;
    if (anyKept && done.out.find("Choices:") != std::string::npos) {
      ASSERT_TRUE(toldItGoesOn(done.out)) << done.out.substr(0, 2000);
      told = kept;
      ++wentOn;
    }
    if (!killing) {
      ASSERT_EQ(done.status, 0) << done.err;
      ASSERT_EQ((done.out + done.err).find("could not keep"), std::string::npos) << done.err;
      told = kept + sent;
      ++endedByItself;
    }

    // What the run left: no kept game, or a whole one the core went through,
    // at the last move told or later.
    const LoadResult info = readKeptInfo(readBytes(game / "state"));
    const std::string story = readBytes(game / "story");
    if (!info) {
      ASSERT_FALSE(fs::exists(game / "state")) << "a snapshot that is not whole: " << info.reason;
      ASSERT_EQ(told, 0u) << "the player was told " << told << " moves were kept";
      // A plain start reads what was left (a story without its state, or
      // nothing) and does not call it broken.
      const Finished probe = runText({}, "", setup);
      ASSERT_EQ(probe.status, 0) << probe.err;
      ASSERT_EQ(probe.out.find("could not be read"), std::string::npos) << probe.out;
      fs::remove_all(game);  // the probe's own new game is not the seeded one
      ++nothingKept;
      anyKept = false;
      continue;
    }
    const std::size_t length = info.info.story.length;
    ASSERT_LE(length, story.size());
    ASSERT_EQ(crc32(std::string_view(story).substr(0, length)), info.info.story.crc);
    const auto at = std::find(reference.storyAt.begin(), reference.storyAt.end(), length);
    ASSERT_NE(at, reference.storyAt.end()) << "kept in the middle of a move, at byte " << length;
    ASSERT_EQ(story.substr(0, length), reference.story.substr(0, length));
    if (story.size() > length) ++whileWriting;
    kept = static_cast<std::size_t>(at - reference.storyAt.begin());
    ASSERT_GE(kept, told) << "the kept game went back to move " << kept << " from move " << told
                          << ", which the player was told was kept";
    anyKept = true;
  }
  // Then a start that is not killed goes on with the last game kept.
  if (anyKept) {
    const Finished last = runText({}, "", setup);
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(toldItGoesOn(last.out)) << last.out;
  }
  std::cout << "[ kills   ] " << runs << " runs: " << runs - endedByItself << " killed, "
            << endedByItself << " ended by themselves; " << wentOn
            << " went on from a kept game, " << whileWriting
            << " left a story longer than its snapshot (killed while writing), " << nothingKept
            << " left nothing kept\n";
}

}  // namespace
}  // namespace mordavel::text_testing
