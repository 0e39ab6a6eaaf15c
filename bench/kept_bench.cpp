// What keeping the game costs, side by side in one run:
//
// - a press with keeping against a press without, at 10 KB and at 4 MB of
//   story: the terminal's game (its output to /dev/null) on the session
//   that keeps it, against the same game on the bare platform; the event
//   loop's CPU and wall time per press, and with the writer's thread (its
//   disk work done at once rather than merged) the whole process's CPU and
//   the wall time until the press is on disk;
// - a burst of presses faster than the disk, as fast keys give it: the wall
//   time per press until the last is on disk (their keeps merge);
// - the start of mordavel-text with a 4 MB story kept against a fresh
//   start (the program run to its first choices and ended);
// - the sizes of the kept files.
//
//   bench_kept [--quick] [PATH_TO_mordavel-text]
//
// The kept files go to a folder under $MORDAVEL_BENCH_DIR (/var/tmp by
// default): a disk's, for the price of durability is the disk's flushes.
//
// --quick makes one short round of each, to see that it still runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/game.h"
#include "bench/scratch_folder.h"
#include "session/kept_session.h"
#include "stores/file_store.h"
#include "ui/text/text_platform.h"

extern char** environ;

namespace {

using namespace mordavel;
namespace fs = std::filesystem;

int rounds = 7;             // with and without, alternating
int pressesPerRound = 48;  // the story filled anew every 8
constexpr int kBurst = 8;   // presses as fast keys give them, each round

const std::string kPressText =
    "  You stand in the castle's entrance hallway. It is dark and gloomy, the plaster "
    "crumbles from the walls and the air smells of decay.\n\nWHAT DO YOU WANT TO DO? ";

std::string storyOf(std::size_t bytes) {
  std::string story;
  while (story.size() < bytes) story += kPressText;
  story.resize(bytes);
  return story;
}

double clockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Costs {
  std::vector<double> loopCpu, loopWall, processCpu, onDisk, burst;
};

// A terminal game, kept or not, whose story is refilled to a length.
class Player {
 public:
  // Keeps its game in home's state folder when keeping.
  Player(bool keeping, const fs::path& home)
      : out_(open("/dev/null", O_WRONLY | O_CLOEXEC)), platform_(out_) {
    if (keeping) {
      files_ = std::make_unique<FileStore>((home / ".local/state/mordavel").string(),
                                           (home / ".local/share/mordavel").string(), "");
      session_ = std::make_unique<KeptSession>(platform_, *files_);
      session_->open(true);
    }
    game_.emplace(session_ ? session_->platform() : platform_, chance_);
    if (session_)
      session_->startNew(*game_);
    else
      game_->app.Init();
    platform_.tick();
  }
  ~Player() {
    if (session_) session_->finish();
    close(out_);
  }

  void fill(const std::string& story) {
    game_->window.SetStoryArea(story);
    platform_.tick();
    waitForWrites();
  }
  // Waits for the writer (untimed).
  void waitForWrites() {
    if (session_) session_->finish();
  }
  void press(std::mt19937& pick, Costs& costs) {
    const double wall = clockMs(CLOCK_MONOTONIC);
    const double all = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    pressOnly(pick, costs);
    waitForWrites();
    costs.processCpu.push_back(clockMs(CLOCK_PROCESS_CPUTIME_ID) - all);
    costs.onDisk.push_back(clockMs(CLOCK_MONOTONIC) - wall);
  }
  // A press and the tick after it, as the event loop runs them.
  void pressOnly(std::mt19937& pick, Costs& costs) {
    std::vector<WidgetId> ids;
    for (const TextChoice& choice : platform_.choices())
      if (choice.key != 'h' && choice.key != 'v') ids.push_back(choice.id);
    const WidgetId id = ids[pick() % ids.size()];
    const double cpu = clockMs(CLOCK_THREAD_CPUTIME_ID), wall = clockMs(CLOCK_MONOTONIC);
    platform_.press(id);
    platform_.tick();
    costs.loopCpu.push_back(clockMs(CLOCK_THREAD_CPUTIME_ID) - cpu);
    costs.loopWall.push_back(clockMs(CLOCK_MONOTONIC) - wall);
  }
  // presses presses one after the other, then their keeps waited for.
  void burst(std::mt19937& pick, Costs& costs, int presses) {
    Costs unused;
    const double wall = clockMs(CLOCK_MONOTONIC);
    for (int i = 0; i < presses; ++i) pressOnly(pick, unused);
    waitForWrites();
    costs.burst.push_back((clockMs(CLOCK_MONOTONIC) - wall) / presses);
  }

 private:
  int out_;
  TextPlatform platform_;
  Chance chance_;
  std::unique_ptr<FileStore> files_;
  std::unique_ptr<KeptSession> session_;
  std::optional<Game> game_;
};

void pressesAt(std::size_t length, const fs::path& home) {
  const std::string story = storyOf(length);
  Costs with, without;
  std::mt19937 pickWith(5), pickWithout(5);
  Player kept(true, home), bare(false, home);
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const bool keeping = (round + side) % 2 == 0;
      Player& player = keeping ? kept : bare;
      for (int i = 0; i < pressesPerRound; ++i) {
        if (i % 8 == 0) player.fill(story);
        player.press(keeping ? pickWith : pickWithout, keeping ? with : without);
      }
      player.burst(keeping ? pickWith : pickWithout, keeping ? with : without, kBurst);
    }
  }
  const auto row = [&](const char* what, const std::vector<double>& a,
                       const std::vector<double>& b) {
    std::printf("  %-44s %9.4f %9.4f %7.2f\n", what, median(a), median(b),
                median(a) / median(b));
  };
  std::printf("a press, %zu KB of story (ms)             kept   not kept   ratio\n", length / 1000);
  row("event loop CPU", with.loopCpu, without.loopCpu);
  row("event loop wall time", with.loopWall, without.loopWall);
  row("process CPU with the writer, unmerged", with.processCpu, without.processCpu);
  row("wall time until on disk, unmerged", with.onDisk, without.onDisk);
  row("wall time a press, 8 fast ones merged", with.burst, without.burst);
}

// Runs mordavel-text to its first choices and the end of its input.
double startMs(const std::string& program, const fs::path& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0) env.push_back(entry);
  }
  env.push_back("HOME=" + home.string());
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const double start = clockMs(CLOCK_MONOTONIC);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&files);
  return clockMs(CLOCK_MONOTONIC) - start;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "--quick") {
    rounds = 1;
    pressesPerRound = 8;
    args.erase(args.begin());
  }
  const fs::path scratch = mordavel::bench::scratchFolder("mordavel-bench-kept");
  if (scratch.empty()) return 1;
  std::printf("Keeping the game: medians of %d rounds, kept and not kept alternating\n\n", rounds);
  for (std::size_t length : {std::size_t{10'000}, std::size_t{4'000'000}}) {
    pressesAt(length, scratch / ("presses-" + std::to_string(length)));
    std::printf("\n");
  }

  // A home with a 4 MB story kept, as a long evening leaves it.
  const fs::path longHome = scratch / "long";
  {
    Player player(true, longHome);
    player.fill(storyOf(4'000'000));
    std::mt19937 pick(3);
    Costs unused;
    player.press(pick, unused);
  }
  const fs::path game = longHome / ".local/state/mordavel/game";
  std::printf("kept files: state %ju bytes, story %ju bytes\n",
              static_cast<std::uintmax_t>(fs::file_size(game / "state")),
              static_cast<std::uintmax_t>(fs::file_size(game / "story")));

  const std::string program =
      !args.empty() ? args.front()
                    : (fs::path(argv[0]).parent_path() / "../ui/text/mordavel-text").string();
  if (fs::exists(program)) {
    std::vector<double> resumed, fresh;
    for (int round = 0; round < 2 * rounds; ++round) {
      const fs::path freshHome = scratch / ("fresh-" + std::to_string(round));
      fs::create_directories(freshHome);
      if (round % 2 == 0) {
        resumed.push_back(startMs(program, longHome));
        fresh.push_back(startMs(program, freshHome));
      } else {
        fresh.push_back(startMs(program, freshHome));
        resumed.push_back(startMs(program, longHome));
      }
    }
    std::printf("\nstart to end of mordavel-text (ms)            4 MB kept     fresh   ratio\n");
    std::printf("  %-44s %9.2f %9.2f %7.2f\n", "to its first choices and back", median(resumed),
                median(fresh), median(resumed) / median(fresh));
  } else {
    std::printf("(no %s: start-up not measured)\n", program.c_str());
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
