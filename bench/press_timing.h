// What the press benchmarks of the game and of the bare window share: the
// story they are filled with, the CPU clock, and the loop that times whole
// presses (the callback and the redraw that follows) at each story length.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace mordavel::bench {

// About what one press adds to the story: the bare window appends exactly
// this, and both stories are filled with it.
inline const std::string kPressText =
    "  You stand in the castle's entrance hallway. It is dark and gloomy, the plaster "
    "crumbles from the walls and the air smells of decay.\n\nWHAT DO YOU WANT TO DO? ";

inline const std::size_t kStoryLengths[] = {10'000, 100'000, 1'000'000, 4'000'000};

inline std::string storyOf(std::size_t bytes) {
  std::string story;
  story.reserve(bytes + kPressText.size());
  while (story.size() < bytes) story += kPressText;
  story.resize(bytes);
  return story;
}

// The CPU of the whole process, or of the calling thread alone (the event
// loop's, when another thread writes files meanwhile).
inline double cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key)
    if (key == "VmRSS:" && status >> kb) return kb;
  return 0;
}

// Runs the event loop for a while: the 100 Hz timer ticks at least once and
// whatever is pending gets drawn.
inline void idleFor(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
    Fl::wait(std::chrono::duration<double>(end - now).count());
}

// Waits until the window has been exposed and drawn once.
inline bool waitDrawn(Fl_Window& window) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    Fl::wait(0.01);
    if (window.shown() && window.damage() == 0) return true;
  }
  return false;
}

struct PressTarget {
  std::function<void(const std::string&)> setStory;  // untimed
  std::function<void()> choose;                       // untimed: picks the next press
  std::function<void()> press;                        // timed, with the redraw after it
  std::function<void()> waitForWrites = {};  // when set, waits for the press's keep (timed apart)
};

inline double wallMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Prints "press <story bytes> <median CPU ms of a whole press>" for each
// length (the event loop's thread; the whole process's, its keep waited
// for, as "press_all"), the median wall time of the press on the event loop
// ("press_wall") and until its keep is on disk ("press_disk_wall"), and
// "rss_kb <story bytes> <resident KB>" with that story shown.
// The story is filled anew every few presses so it stays near its length;
// the first press after a fill (which scrolls from the top) is not timed.
// MORDAVEL_BENCH_LENGTH (bytes) times that one length only, with more
// presses: for a profiler.
inline void timePresses(const PressTarget& target) {
  int batches = 6, pressesPerBatch = 8;
  std::vector<std::size_t> lengths(std::begin(kStoryLengths), std::end(kStoryLengths));
  if (const char* one = std::getenv("MORDAVEL_BENCH_LENGTH")) {
    lengths = {static_cast<std::size_t>(std::atol(one))};
    batches = 10;
    pressesPerBatch = 100;
  }
  for (std::size_t length : lengths) {
    const std::string story = storyOf(length);
    std::vector<double> costs, allCosts, walls, diskWalls;
    long rss = 0;
    for (int batch = 0; batch < batches; ++batch) {
      target.setStory(story);
      idleFor(0.012);
      target.choose();
      target.press();
      Fl::flush();
      if (target.waitForWrites) target.waitForWrites();
      rss = std::max(rss, residentKb());
      for (int i = 0; i < pressesPerBatch; ++i) {
        idleFor(0.012);
        target.choose();
        const double start = cpuMs(CLOCK_THREAD_CPUTIME_ID), startAll = cpuMs();
        const double startWall = wallMs();
        target.press();
        Fl::flush();
        costs.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - start);
        walls.push_back(wallMs() - startWall);
        if (target.waitForWrites) target.waitForWrites();
        allCosts.push_back(cpuMs() - startAll);
        diskWalls.push_back(wallMs() - startWall);
      }
    }
    std::printf("press %zu %.4f\n", length, median(costs));
    std::printf("press_all %zu %.4f\n", length, median(allCosts));
    std::printf("press_wall %zu %.4f\n", length, median(walls));
    std::printf("press_disk_wall %zu %.4f\n", length, median(diskWalls));
    std::printf("rss_kb %zu %ld\n", length, rss);
    std::fflush(stdout);
  }
}

}  // namespace mordavel::bench
