// Bad kept games are refused, each with its reason, and the fresh game they
// were offered to is left exactly as it was: no half-loaded game.
#include <gtest/gtest.h>

#include <cctype>

#include "keep/kept_game.h"
#include "keep/kept_kinds.h"
#include "support/game_dump.h"
#include "support/recording_platform.h"

namespace mordavel {
namespace {

class BadSnapshot : public ::testing::TestWithParam<testing::BadKept> {};

TEST_P(BadSnapshot, IsRefusedWithItsReasonAndTheFreshGameIsUntouched) {
  const testing::BadKept& kind = GetParam();
  testing::TestGame fresh({}, false);
  const std::string before = testing::stateOf(fresh.g(), fresh.platform);
  const Chance::State diceBefore = fresh.g().chance.state();

  const LoadResult result = restoreGame(fresh.g(), kind.bytes);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find(kind.reason), std::string::npos)
      << "refused for \"" << result.reason << "\", not for \"" << kind.reason << "\"";
  EXPECT_EQ(result.reason.find('\n'), std::string::npos) << "one line: " << result.reason;

  EXPECT_EQ(testing::stateOf(fresh.g(), fresh.platform), before);
  EXPECT_EQ(fresh.g().chance.state().words, diceBefore.words);
  EXPECT_EQ(fresh.g().window.nextButtonId(), widget::FirstActionBtn);
  EXPECT_TRUE(fresh.g().window.picturesAsked().empty());
  EXPECT_EQ(fresh.platform.buttonsAdded, 0);
  EXPECT_TRUE(fresh.platform.pictures.empty());
  EXPECT_EQ(fresh.platform.appendCalls, 0);

  // What readKeptInfo lets through, restoreGame may still refuse; what it
  // refuses, restoreGame refuses for the same reason.
  const LoadResult info = readKeptInfo(kind.bytes);
  if (!info.ok) {
    EXPECT_EQ(info.reason, result.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(KeptGame, BadSnapshot, ::testing::ValuesIn(testing::badSnapshots()),
                         [](const ::testing::TestParamInfo<testing::BadKept>& info) {
                           std::string name;
                           for (const char c : info.param.name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(KeptGame, TheBaseOfTheBadKindsIsItselfTakenUp) {
  testing::TestGame fresh({}, false);
  const LoadResult result = restoreGame(fresh.g(), testing::baseSnapshot());
  EXPECT_TRUE(result.ok) << result.reason;
  // So is a real game from its middle.
  testing::TestGame other({}, false);
  const LoadResult played = restoreGame(other.g(), testing::playedSnapshot(7, 40));
  EXPECT_TRUE(played.ok) << played.reason;
}

}  // namespace
}  // namespace mordavel
