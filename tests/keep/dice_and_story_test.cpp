// The dice and the story marks a kept game carries.
#include <gtest/gtest.h>

#include <random>

#include "app/chance.h"
#include "keep/kept_game.h"

namespace mordavel {
namespace {

TEST(KeptDice, TheEngineDrawsTheNumbersOfTheStandardMersenneTwister) {
  for (const std::uint32_t seed : {0u, 1u, 42u, 5489u, 0xFFFFFFFFu}) {
    std::mt19937 standard(seed);
    MersenneTwister ours(seed);
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(ours(), standard()) << "seed " << seed << " draw " << i;
  }
}

TEST(KeptDice, DiceTakingUpAStateDrawWhatTheOthersWouldHave) {
  Chance a;
  a.seed(2024);
  for (int i = 0; i < 700; ++i) a.Rand(1, 100);  // past a twist of the engine
  Chance b;
  b.seed(7);
  b.setState(a.state());
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(b.Rand(1, 6), a.Rand(1, 6)) << "draw " << i;
}

TEST(KeptDice, TheSteppedClockCarriesItsTimeAndTheRealOneDoesNot) {
  SteppedClock a(1000);
  for (int i = 0; i < 5; ++i) a.tick();
  const Chance::State kept = a.state();
  EXPECT_TRUE(kept.hasClock);
  EXPECT_EQ(kept.clock, 1050u);

  SteppedClock b(77);
  b.setState(kept);
  EXPECT_EQ(b.milliseconds(), 1050u);
  b.reseedFromClock();
  a.reseedFromClock();
  EXPECT_EQ(b.Rand(1, 1000000), a.Rand(1, 1000000));

  Chance real;
  EXPECT_FALSE(real.state().hasClock);
  real.setState(kept);  // the engine is taken, the time cannot be
  SteppedClock c(0);
  c.setState(real.state());
  EXPECT_EQ(c.milliseconds(), 0u) << "a state without a clock leaves the clock alone";
}

TEST(StoryMark, IsTheCrc32OfTheWholeStoryHoweverItWasAppended) {
  // The check value of CRC-32 (IEEE).
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(""), 0u);

  const std::string story = "Mordavel, v1.0\n\nGAME INTRODUCTION\n\nWHAT DO YOU WANT TO DO? ";
  StoryChecksum pieces;
  for (std::size_t at = 0; at < story.size(); at += 7)
    pieces.append(std::string_view(story).substr(at, 7));
  EXPECT_EQ(pieces.mark(), StoryChecksum::of(story));
  EXPECT_EQ(pieces.mark().length, story.size());

  // Going on from a kept mark is going on from the whole story.
  StoryChecksum resumed(StoryChecksum::of(story.substr(0, 20)));
  resumed.append(std::string_view(story).substr(20));
  EXPECT_EQ(resumed.mark(), pieces.mark());
  EXPECT_NE(StoryChecksum::of(story + " "), pieces.mark());
}

}  // namespace
}  // namespace mordavel
