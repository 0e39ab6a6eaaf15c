// The real terminal game killed outright (SIGKILL) at random moments, many
// times in a row, often while it writes: every next start goes on with a
// whole game, the last one kept or the one before, and is never told that
// its file is broken. What is kept is checked against the game the core
// plays for the same seed and moves.
//
// MORDAVEL_CRASH_RUNS sets how many kills (30 by default; the long run,
// tools/crash-kept-game.sh, makes several hundred).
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

TEST(TextCrash, AGameKilledAtAnyMomentGoesOnWholeAndIsNeverToldItIsBroken) {
  const char* wanted = std::getenv("MORDAVEL_CRASH_RUNS");
  const int runs = wanted ? std::max(1, std::atoi(wanted)) : 30;
  const SeededMoves reference(kSeed, 4000);
  ScratchDir home;
  ChildSetup setup;
  setup.home = home.path();
  const fs::path game = fs::path(home.path()) / ".local/state/mordavel/game";

  std::mt19937 chance(12345);
  std::size_t kept = 0;  // moves of the reference in the kept game
  bool anyKept = false;
  int wentOn = 0, whileWriting = 0, nothingKept = 0;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("kill " + std::to_string(run + 1) + " of " + std::to_string(runs));
    if (kept + 60 > reference.keys.size()) {
      fs::remove_all(game);  // the moves run out: the chain starts again
      anyKept = false;
    }
    if (!anyKept) kept = 0;
    const std::string input = reference.input(kept, 50);

    TextChild child(anyKept ? std::vector<std::string>{}
                            : std::vector<std::string>{"--seed", std::to_string(kSeed)},
                    setup);
    child.send(input);
    std::this_thread::sleep_for(std::chrono::microseconds(chance() % 40000));
    kill(child.pid(), SIGKILL);
    const Finished killed = child.finish();

    ASSERT_EQ(killed.out.find("could not be read"), std::string::npos) << killed.out;
    if (anyKept && killed.out.find("Choices:") != std::string::npos) {
      ASSERT_TRUE(toldItGoesOn(killed.out)) << killed.out.substr(0, 2000);
      ++wentOn;
    }

    // What the kill left: no kept game, or a whole one the core went through.
    const LoadResult info = readKeptInfo(readBytes(game / "state"));
    const std::string story = readBytes(game / "story");
    if (!info) {
      ASSERT_FALSE(fs::exists(game / "state")) << "a snapshot that is not whole: " << info.reason;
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
    anyKept = true;
  }
  // Then a start that is not killed goes on with the last game kept.
  if (anyKept) {
    const Finished last = runText({}, "", setup);
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(toldItGoesOn(last.out)) << last.out;
  }
  std::cout << "[ kills   ] " << runs << " kills: " << wentOn << " went on from a kept game, "
            << whileWriting << " left a story longer than its snapshot (killed while writing), "
            << nothingKept << " before anything was kept\n";
}

}  // namespace
}  // namespace mordavel::text_testing
