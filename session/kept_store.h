// The kept game in a store: one game per player, its snapshot replaced
// whole at every keep and its story only ever appended to. The snapshot
// says how long its story is and what its checksum is, so a torn or extra
// tail is found and dropped; the story is made safe before the snapshot
// that counts it, so a crash at any moment leaves the previous snapshot or
// the new one, each with its story. A game that cannot be read is moved
// aside whole, never trusted or deleted. Snapshots are opaque bytes here.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "keep/kept_game.h"
#include "session/store.h"

namespace mordavel {

class KeptStore {
 public:
  // The largest snapshot and story read back.
  static constexpr std::size_t kMaxSnapshot = kMaxKeptBytes;
  static constexpr std::uint64_t kMaxStory = std::uint64_t{128} << 20;

  using Access = Store::Access;

  // Takes the store's lock on the game, for as long as this lives.
  explicit KeptStore(Store& store);
  KeptStore(const KeptStore&) = delete;
  KeptStore& operator=(const KeptStore&) = delete;

  // Safe to ask from any thread: a failed write may change it.
  Access access() const { return access_; }
  // Why the store is Unusable, in one phrase.
  const std::string& problem() const { return problem_; }

  // Reading the kept game, once, at the start.
  struct Loaded {
    enum class Found { Nothing, Game, Broken };
    Found found = Found::Nothing;
    std::string snapshot, story;
    std::time_t keptAt = 0;  // when the snapshot was written
    std::string why;         // Broken: what was wrong
    std::string movedTo;     // Broken: where the game now lies (empty: it could not be moved)
    std::string moveError;   // Broken and not moved: why
  };
  // Reads the snapshot and the story it names. mark reads a snapshot's
  // story mark, or refuses the snapshot with the reason in why; checksum is
  // the story checksum the marks use. A kept game that is refused is moved
  // aside whole. After Found::Game the next keep appends to the story.
  using MarkReader =
      std::function<std::optional<StoryMark>(std::string_view snapshot, std::string& why)>;
  using Checksum = std::function<std::uint32_t(std::string_view story)>;
  Loaded load(const MarkReader& mark, const Checksum& checksum);
  // Moves the game read by load aside after all, when the game itself
  // refuses its snapshot. Returns where it went (empty when it could not:
  // then nothing more is kept, so that it is not lost).
  std::string moveAside(std::string& error);

  // Writing; each returns false with the reason in error and leaves what
  // was kept before as it was.
  //
  // Keeps snapshot, whose story is the story kept so far followed by
  // story (Append), or story alone (Whole: a new game's story, or the whole
  // story again after a keep that failed; a failed keep takes the next one
  // to be Whole).
  enum class StoryWrite { Append, Whole };
  bool keep(std::string_view snapshot, std::string_view story, StoryWrite how, std::string& error);
  // The game ended: nothing is kept any more (the story stays until the
  // next game's story replaces it, or follows on after a restart).
  bool forget(std::string& error);
  // A new game instead of the kept one: the kept game becomes the backup
  // (replacing an older one). The next keep must be Whole. When the kept
  // game cannot be set aside, nothing more is kept, so it is not lost.
  bool setAside(std::string& error);

 private:
  bool unusable(const std::string& error);

  Store& store_;
  std::atomic<Access> access_{Access::Unusable};
  std::string problem_;
  std::uint64_t storyKept_ = 0;  // bytes of the story known to be whole in the store
  bool storyWhole_ = false;      // the store's story is the story kept so far
};

}  // namespace mordavel
