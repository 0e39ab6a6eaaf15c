#include "session/kept_store.h"

#include <algorithm>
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

namespace {

// A checkpoint past the story's end is none: the whole story is checked.
StoryMark checkpointOf(const KeptStore::Marks& marks) {
  return marks.checkpoint.length <= marks.story.length ? marks.checkpoint : StoryMark{};
}

std::uint64_t tailOf(std::uint64_t length) {
  return length > KeptStore::kStoryTail ? length - KeptStore::kStoryTail : 0;
}

}  // namespace

std::uint64_t KeptStore::storyReadFrom(const Marks& marks) {
  return std::min(checkpointOf(marks).length, tailOf(marks.story.length));
}

KeptStore::Loaded KeptStore::broken(const std::string& why) {
  Loaded out;
  out.found = Loaded::Found::Broken;
  out.why = why;
  out.movedTo = moveAside(out.moveError);
  return out;
}

KeptStore::Loaded KeptStore::loadSnapshot(const MarkReader& mark) {
  Loaded out;
  if (access_ != Access::Keeping) return out;
  Store::Read snapshot = store_.read(Item::State, kMaxSnapshot);
  // A story without its snapshot is a new game whose first keep stopped
  // between the two: nothing of it was told kept, so nothing is kept. The
  // player asked for a new game, and one starts afresh, its first keep
  // writing its story whole over that one; the game it replaced stays in
  // the backup.
  if (snapshot.outcome == Outcome::Missing) return out;
  if (snapshot.outcome == Outcome::Refused) return broken(snapshot.why);
  std::string why;
  const std::optional<Marks> marks = mark(snapshot.bytes, why);
  if (!marks) return broken(why);
  out.found = Loaded::Found::Game;
  out.snapshot = std::move(snapshot.bytes);
  out.keptAt = snapshot.modified;
  out.marks = *marks;
  return out;
}

void KeptStore::loadStory(Loaded& out) {
  if (out.found != Loaded::Found::Game) return;
  const std::uint64_t length = out.marks.story.length;
  const StoryMark checkpoint = checkpointOf(out.marks);
  const std::uint64_t tailAt = tailOf(length);

  // What follows the checkpoint is read a piece at a time and checked; only
  // the story's last part is held.
  std::string why;
  const auto read = [&](std::uint64_t at, std::size_t count) {
    Store::Read piece = store_.readRange(Item::Story, at, count);
    if (piece.outcome == Outcome::Missing) why = "its story is missing";
    if (piece.outcome == Outcome::Refused) why = "its story: " + piece.why;
    return piece;
  };
  StoryChecksum sum(checkpoint);
  out.checked = checkpoint;
  std::string tail;
  for (std::uint64_t at = checkpoint.length; at < length;) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, length - at));
    Store::Read piece = read(at, count);
    if (piece.outcome != Outcome::Read) {
      out = broken(why);
      return;
    }
    if (at + count > tailAt) {
      const std::size_t skip = at < tailAt ? static_cast<std::size_t>(tailAt - at) : 0;
      sum.append(std::string_view(piece.bytes).substr(0, skip));
      if (at <= tailAt) out.checked = sum.mark();
      sum.append(std::string_view(piece.bytes).substr(skip));
      tail.append(piece.bytes, skip, std::string::npos);
    } else {
      sum.append(piece.bytes);
    }
    at += count;
  }
  if (sum.mark() != out.marks.story) {
    out = broken("its story does not belong to it");
    return;
  }
  // A checkpoint nearer the end than the part shown (a short story, or a
  // note made by hand): what comes before it was checked when it was kept.
  if (checkpoint.length > tailAt) {
    Store::Read before = read(tailAt, static_cast<std::size_t>(checkpoint.length - tailAt));
    if (before.outcome != Outcome::Read) {
      out = broken(why);
      return;
    }
    tail.insert(0, before.bytes);
  }
  // The part shown begins with a line, unless it is the whole story.
  std::size_t from = 0;
  if (tailAt > 0) {
    const std::size_t newline = tail.find('\n');
    from = newline == std::string::npos ? 0 : newline + 1;
  }
  out.story = tail.substr(from);
  out.storyAt = tailAt + from;
  storyKept_ = length;
  storyWhole_ = true;
}

std::string KeptStore::moveAside(std::string& error) {
  storyWhole_ = false;
  const std::string moved = store_.moveAside(Item::State, error);
  // Nothing can be kept while the bad game is in the way.
  if (moved.empty()) unusable("cannot move " + store_.where(Item::State) + " aside: " + error);
  return moved;
}

Store::Read KeptStore::readStory(std::uint64_t at, std::size_t length) {
  return store_.readRange(Item::Story, at, length);
}

bool KeptStore::keep(std::string_view snapshot, std::uint64_t at, std::string_view story,
                     std::string& error) {
  if (access_ != Access::Keeping) {
    error = problem_.empty() ? "another copy of the game keeps it" : problem_;
    return false;
  }
  // The story first, then the snapshot that counts it: whatever stops in
  // between, the snapshot kept counts a story that is there.
  if (at == 0) {
    storyWhole_ = false;
    if (!store_.write(Item::Story, story, error)) return false;
    storyWhole_ = true;
  } else {
    if (!storyWhole_ || at > storyKept_) {
      error = "the story kept is not whole";
      return false;
    }
    if (!store_.append(Item::Story, at, story, error)) {
      // What lies after at is no longer known; what lies before it is as
      // it was: the next keep writes from there.
      storyKept_ = at;
      return false;
    }
  }
  storyKept_ = at + story.size();
  // A snapshot that could not be written leaves the story whole: the one
  // kept before counts less of it.
  return store_.write(Item::State, snapshot, error);
}

bool KeptStore::setAside(std::string& error) {
  if (access_ != Access::Keeping) return true;
  storyWhole_ = false;
  // A new game that was never kept (a story without its snapshot) is no
  // game to set aside: the backup stays the game it replaced.
  if (store_.read(Item::State, 0).outcome == Outcome::Missing &&
      store_.readRange(Item::Story, 0, 0).outcome == Outcome::Read)
    return true;
  return store_.setAside(error) || unusable(error);
}

}  // namespace mordavel
