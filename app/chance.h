// The one source of chance: a seedable generator and the millisecond clock
// the game seeds it from. Tests replace it to script every draw; a game
// that can be played again runs on a stepped clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mordavel {

// The numbers of std::mt19937 (the standard fixes them), with the state in
// view so that a kept game can carry it to any platform.
class MersenneTwister {
 public:
  static constexpr std::size_t kWords = 624;
  explicit MersenneTwister(std::uint32_t value = 5489u) { seed(value); }
  void seed(std::uint32_t value);
  std::uint32_t operator()();

  std::array<std::uint32_t, kWords> words{};
  std::uint32_t next = kWords;  // the word drawn next; kWords: time to twist

 private:
  void twist();
};

class Chance {
 public:
  // Everything needed to go on drawing exactly as before: the engine and,
  // when the clock moves only with the game (as --seed's does), its time.
  struct State {
    std::array<std::uint32_t, MersenneTwister::kWords> words{};
    std::uint32_t next = MersenneTwister::kWords;
    bool hasClock = false;
    std::uint32_t clock = 0;
  };

  Chance();
  virtual ~Chance() = default;

  // Milliseconds of a monotonic clock, cut to 32 bits.
  virtual std::uint32_t milliseconds();
  virtual void seed(std::uint32_t value);
  // A whole number drawn uniformly from lo to hi inclusive; the bounds are
  // swapped when hi is below lo.
  virtual int Rand(int lo, int hi);

  virtual State state() const;
  // Takes up a kept state. The real clock cannot be set: a kept clock is
  // taken only by a clock that moves with the game.
  virtual void setState(const State& state);

  void reseedFromClock() { seed(milliseconds()); }

 private:
  MersenneTwister engine_;
};

// A millisecond clock that moves only with the timer, 10 ms a tick as the
// window's 100 Hz timer: the same start and the same presses give the same
// draws. The terminal's and the window's --seed and the web page's ?seed=
// use it; the terminal and the page tick once after each press, and the
// window, whose timer runs all the time, moves it as they do.
class SteppedClock : public Chance {
 public:
  explicit SteppedClock(std::uint32_t start) : now_(start) {}
  std::uint32_t milliseconds() override { return now_; }
  void tick() { now_ += 10; }

  // A kept game carries this clock's time, so a resumed game draws on as
  // the uninterrupted one would.
  State state() const override {
    State s = Chance::state();
    s.hasClock = true;
    s.clock = now_;
    return s;
  }
  void setState(const State& s) override {
    Chance::setState(s);
    if (s.hasClock) now_ = s.clock;
  }

 private:
  std::uint32_t now_;
};

}  // namespace mordavel
