#include "session/kept_store.h"

#include <utility>

namespace mordavel {

using Item = Store::Item;
using Outcome = Store::Read::Outcome;

KeptStore::KeptStore(Store& store) : store_(store) { access_ = store_.lockGame(problem_); }

bool KeptStore::unusable(const std::string& error) {
  access_ = Access::Unusable;
  problem_ = error;
  return false;
}

KeptStore::Loaded KeptStore::load(const MarkReader& mark, const Checksum& checksum) {
  Loaded out;
  if (access_ != Access::Keeping) return out;
  const auto broken = [&](const std::string& why) {
    out = Loaded{};
    out.found = Loaded::Found::Broken;
    out.why = why;
    out.movedTo = moveAside(out.moveError);
    return out;
  };

  Store::Read snapshot = store_.read(Item::State, kMaxSnapshot);
  // A story without a snapshot is what a finished game leaves.
  if (snapshot.outcome == Outcome::Missing) return out;
  if (snapshot.outcome == Outcome::Refused) return broken(snapshot.why);
  std::string why;
  const std::optional<StoryMark> storyMark = mark(snapshot.bytes, why);
  if (!storyMark) return broken(why);
  if (storyMark->length > kMaxStory) return broken("its story is too long");

  const auto length = static_cast<std::size_t>(storyMark->length);
  Store::Read story = store_.readPrefix(Item::Story, length);
  if (story.outcome == Outcome::Missing && length > 0) return broken("its story is missing");
  if (story.outcome == Outcome::Refused) return broken("its story: " + story.why);
  if (checksum(story.bytes) != storyMark->crc) return broken("its story does not belong to it");

  out.found = Loaded::Found::Game;
  out.snapshot = std::move(snapshot.bytes);
  out.story = std::move(story.bytes);  // megabytes, after a long evening
  out.keptAt = snapshot.modified;
  storyKept_ = storyMark->length;
  storyWhole_ = true;
  return out;
}

std::string KeptStore::moveAside(std::string& error) {
  storyWhole_ = false;
  const std::string moved = store_.moveAside(Item::State, error);
  // Nothing can be kept while the bad game is in the way.
  if (moved.empty()) unusable("cannot move " + store_.where(Item::State) + " aside: " + error);
  return moved;
}

bool KeptStore::keep(std::string_view snapshot, std::string_view story, StoryWrite how,
                     std::string& error) {
  if (access_ != Access::Keeping) {
    error = problem_.empty() ? "another copy of the game keeps it" : problem_;
    return false;
  }
  // The story first, then the snapshot that counts it: whatever stops in
  // between, the snapshot kept counts a story that is there.
  if (how == StoryWrite::Whole) {
    storyWhole_ = false;
    if (!store_.write(Item::Story, story, error)) return false;
    storyKept_ = story.size();
    storyWhole_ = true;
  } else {
    if (!storyWhole_) {
      error = "the story kept is not whole";
      return false;
    }
    if (!store_.append(Item::Story, storyKept_, story, error)) {
      // What lies at the end of the story is no longer known: the next
      // keep writes it whole.
      storyWhole_ = false;
      return false;
    }
    storyKept_ += story.size();
  }
  if (!store_.write(Item::State, snapshot, error)) {
    storyWhole_ = false;
    return false;
  }
  return true;
}

bool KeptStore::forget(std::string& error) {
  if (access_ != Access::Keeping) return true;
  return store_.remove(Item::State, error);
}

bool KeptStore::setAside(std::string& error) {
  if (access_ != Access::Keeping) return true;
  storyWhole_ = false;
  return store_.setAside(error) || unusable(error);
}

}  // namespace mordavel
