// A story kept for a lifetime: only what follows its checkpoint is read and
// checked, a piece at a time, and only its end is held. The snapshots here
// are opaque strings that carry their marks ("length crc checkpoint-length
// checkpoint-crc|state").
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <string>

#include "session/kept_store.h"
#include "session/recording_store.h"

namespace mordavel {
namespace {

using testing::RecordingStore;
using Item = Store::Item;
using Found = KeptStore::Loaded::Found;

std::string snapshotFor(StoryMark story, StoryMark checkpoint = {}) {
  return std::to_string(story.length) + " " + std::to_string(story.crc) + " " +
         std::to_string(checkpoint.length) + " " + std::to_string(checkpoint.crc) + "|state";
}

std::optional<KeptStore::Marks> readMarks(std::string_view snapshot, std::string& why) {
  KeptStore::Marks marks;
  const char* at = snapshot.data();
  const char* end = at + snapshot.size();
  for (auto* field : {&marks.story.length, &marks.checkpoint.length}) {
    auto r = std::from_chars(at, end, *field);
    std::uint32_t& crc = field == &marks.story.length ? marks.story.crc : marks.checkpoint.crc;
    if (r.ec == std::errc() && r.ptr < end) r = std::from_chars(r.ptr + 1, end, crc);
    if (r.ec != std::errc() || r.ptr >= end) {
      why = "it is not a kept game";
      return std::nullopt;
    }
    at = r.ptr + 1;
  }
  return marks;
}

// The snapshot, then its story, as a start reads them.
KeptStore::Loaded loadWhole(KeptStore& kept) {
  KeptStore::Loaded loaded = kept.loadSnapshot(readMarks);
  kept.loadStory(loaded);
  return loaded;
}

// Lines of a long evening, about 40 bytes each.
std::string longStory(std::size_t bytes) {
  std::string story;
  char line[64];
  for (int n = 0; story.size() < bytes; ++n) {
    std::snprintf(line, sizeof line, "Move %07d: you go east, then west.\n", n);
    story += line;
  }
  return story;
}

StoryMark markOf(const std::string& story, std::size_t length) {
  return StoryChecksum::of(std::string_view(story).substr(0, length));
}

const std::string kStory = longStory(std::size_t{3} << 20);
constexpr std::size_t kTail = KeptStore::kStoryTail;

class KeptStoryTest : public ::testing::Test {
 protected:
  // Keeps kStory, its checkpoint checkpointAt bytes from its start (0: a
  // game kept by a version without checkpoints).
  void keep(std::size_t checkpointAt) {
    store_.items[Item::Story] = kStory;
    store_.items[Item::State] =
        snapshotFor(markOf(kStory, kStory.size()), markOf(kStory, checkpointAt));
  }
  // Loads it, reading nothing before where the store is told it begins to.
  KeptStore::Loaded load() {
    const std::string snapshot = store_.items[Item::State];
    KeptStore kept(store_);
    KeptStore::Loaded loaded = loadWhole(kept);
    std::string why;
    if (loaded.found == Found::Game) {
      EXPECT_EQ(store_.storyReadFrom, KeptStore::storyReadFrom(*readMarks(snapshot, why)));
    }
    return loaded;
  }
  // The end read back is the story's own, from a line's start, no longer
  // than the part a resume shows.
  void expectTheEnd(const KeptStore::Loaded& loaded) {
    ASSERT_EQ(loaded.found, Found::Game) << loaded.why;
    EXPECT_EQ(loaded.storyAt + loaded.story.size(), kStory.size());
    EXPECT_LE(loaded.story.size(), kTail);
    EXPECT_GT(loaded.story.size(), kTail - 64);
    EXPECT_EQ(kStory[loaded.storyAt - 1], '\n');
    EXPECT_EQ(loaded.story, kStory.substr(loaded.storyAt));
  }

  RecordingStore store_;
};

TEST_F(KeptStoryTest, OnlyWhatFollowsTheCheckpointIsReadAndChecked) {
  const std::size_t checkpoint = kStory.size() - kTail - 1000;
  keep(checkpoint);
  const KeptStore::Loaded loaded = load();
  expectTheEnd(loaded);
  EXPECT_EQ(store_.storyRead, kStory.size() - checkpoint);
  // What it checked is the next checkpoint: where the part read begins.
  EXPECT_EQ(loaded.checked, markOf(kStory, kStory.size() - kTail));
}

TEST_F(KeptStoryTest, AGameKeptWithoutACheckpointIsCheckedWholeAPieceAtATime) {
  keep(0);
  const KeptStore::Loaded loaded = load();
  expectTheEnd(loaded);
  EXPECT_EQ(store_.storyRead, kStory.size());
  EXPECT_LE(store_.mostStoryRead, KeptStore::kReadPiece);
  EXPECT_EQ(loaded.checked, markOf(kStory, kStory.size() - kTail));
}

TEST_F(KeptStoryTest, ACheckpointNearTheEndStillShowsTheWholeEnd) {
  keep(kStory.size() - 100);
  expectTheEnd(load());
  EXPECT_LE(store_.storyRead, kTail);
}

// Each row spoils the kept story in its own way.
struct Spoiled {
  const char* name;
  const char* why;
  std::function<void(std::string& story)> spoil;
};

const Spoiled kSpoiled[] = {
    {"AByteOfTheEndChanged", "its story does not belong to it",
     [](std::string& s) { s[s.size() - 10] ^= 1; }},
    {"AByteJustAfterTheCheckpointChanged", "its story does not belong to it",
     [](std::string& s) { s[s.size() - 2 * kTail] ^= 1; }},
    {"CutShort", "its story: it is shorter than it should be",
     [](std::string& s) { s.resize(s.size() - 1); }},
    {"ShortBeforeTheCheckpoint", "its story: it is shorter than it should be",
     [](std::string& s) { s.resize(1000); }},
};

class SpoiledStory : public KeptStoryTest, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(SpoiledStory, IsFoundAndTheGameMovedAside) {
  keep(kStory.size() - 2 * kTail - 5);
  GetParam().spoil(store_.items[Item::Story]);
  const KeptStore::Loaded loaded = load();
  EXPECT_EQ(loaded.found, Found::Broken);
  EXPECT_EQ(loaded.why, GetParam().why);
  EXPECT_TRUE(loaded.story.empty());
  EXPECT_EQ(store_.aside.size(), 1u);
}

TEST_F(KeptStoryTest, AMissingStoryIsFound) {
  keep(kStory.size() - kTail);
  store_.items.erase(Item::Story);
  EXPECT_EQ(load().why, "its story is missing");
}

INSTANTIATE_TEST_SUITE_P(KeptStoryTest, SpoiledStory, ::testing::ValuesIn(kSpoiled),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KeptStoryTest, AFailedAppendIsWrittenAgainFromWhereTheStoryIsWhole) {
  keep(kStory.size() - kTail);
  KeptStore kept(store_);
  ASSERT_EQ(loadWhole(kept).found, Found::Game);
  std::string story = kStory, error;
  const std::size_t whole = story.size();
  store_.failAt = static_cast<int>(store_.calls.size()) + 1;  // the next append
  story += "Take Sword\n";
  EXPECT_FALSE(kept.keep(snapshotFor(markOf(story, story.size())), whole, "Take Sword\n", error));
  // The next move's keep cannot follow on from the one that failed...
  story += "Go East\n";
  EXPECT_FALSE(kept.keep(snapshotFor(markOf(story, story.size())), whole + 11, "Go East\n", error));
  // ...and goes from where the story is whole, with all that followed.
  ASSERT_TRUE(
      kept.keep(snapshotFor(markOf(story, story.size())), whole, "Take Sword\nGo East\n", error))
      << error;
  EXPECT_EQ(store_.items[Item::Story], story);
  KeptStore again(store_);
  const KeptStore::Loaded loaded = loadWhole(again);
  ASSERT_EQ(loaded.found, Found::Game) << loaded.why;
  EXPECT_EQ(loaded.story, story.substr(loaded.storyAt));
}

}  // namespace
}  // namespace mordavel
