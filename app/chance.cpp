/*
 * A 32-bit Mersenne Twister kept in full view feeds Chance, which maps its draws onto inclusive
 * ranges the same way on every standard library and can hand its whole state out and take it back,
 * so a kept game draws on exactly.
 */
#include "app/chance.h"

#include <chrono>
#include <utility>

namespace mordavel {

void MersenneTwister::seed(std::uint32_t value) {
  words[0] = value;
  for (std::uint32_t i = 1; i < kWords; ++i)
    words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
  // Setting next to kWords makes the first draw after seeding twist the words first.
  next = kWords;
}

void MersenneTwister::twist() {
  for (std::size_t i = 0; i < kWords; ++i) {
    const std::uint32_t y = (words[i] & 0x80000000u) | (words[(i + 1) % kWords] & 0x7FFFFFFFu);
    words[i] = words[(i + 397) % kWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  next = 0;
}

std::uint32_t MersenneTwister::operator()() {
  if (next >= kWords) twist();
  std::uint32_t y = words[next++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

Chance::Chance() : engine_(0) {}

std::uint32_t Chance::milliseconds() {
  using namespace std::chrono;
  auto ms = duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms);
}

void Chance::seed(std::uint32_t value) { engine_.seed(value); }

int Chance::Rand(int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  // Our own mapping rather than std::uniform_int_distribution, so a seed
  // gives the same game with every standard library.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  // This is the largest multiple of span not above 2^32, and draws at or above it are redrawn so
  // every remainder is equally likely. For 1..6, span 6 gives limit 4294967292, so only the top
  // four values are thrown away; over the whole int range span is 2^32 and nothing is rejected.
  const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
  std::uint64_t r;
  do {
    r = engine_();
  } while (r >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

Chance::State Chance::state() const {
  State s;
  s.words = engine_.words;
  s.next = engine_.next;
  return s;
}

void Chance::setState(const State& s) {
  engine_.words = s.words;
  // A kept next past kWords is clamped, so the next draw twists instead of reading beyond words.
  engine_.next = s.next < MersenneTwister::kWords ? s.next : MersenneTwister::kWords;
}

}  // namespace mordavel
