// The kept game in a store: one game per player, its snapshot replaced
// whole at every keep and its story only ever appended to. The snapshot
// says how long its story is and what its checksum is, so a torn or extra
// tail is found and dropped; the story is made safe before the snapshot
// that counts it, so a crash at any moment leaves the previous snapshot or
// the new one, each with its story. Only the story's end is read back. A
// game that cannot be read is moved aside whole, never trusted or deleted.
// Snapshots are opaque bytes here.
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
  // The largest snapshot read back.
  static constexpr std::size_t kMaxSnapshot = kMaxKeptBytes;
  // The part of the story read back at the start: at most this much of its
  // end, from the start of a line. A story may be a lifetime's: nothing
  // reads or holds it whole.
  static constexpr std::size_t kStoryTail = std::size_t{256} << 10;
  // The most read at once while a story is checked.
  static constexpr std::size_t kReadPiece = std::size_t{1} << 20;

  using Access = Store::Access;

  // Takes the store's lock on the game, for as long as this lives.
  explicit KeptStore(Store& store);
  KeptStore(const KeptStore&) = delete;
  KeptStore& operator=(const KeptStore&) = delete;

  // Safe to ask from any thread: a failed write may change it.
  Access access() const { return access_; }
  // Why the store is Unusable, in one phrase.
  const std::string& problem() const { return problem_; }

  // What a snapshot says of its story: its mark, and the mark of a part of
  // it from its start (the checkpoint) that was checked when it was kept.
  // Only what follows the checkpoint is read and checked; a game with none
  // (kept by an older version: the mark of nothing) has its whole story
  // checked, a piece at a time.
  struct Marks {
    StoryMark story, checkpoint;
  };
  // Reading the kept game, once, at the start.
  struct Loaded {
    enum class Found { Nothing, Game, Broken };
    Found found = Found::Nothing;
    std::string snapshot;
    std::string story;          // Game: the story's last part (see kStoryTail)
    std::uint64_t storyAt = 0;  // where that part begins in the whole story
    // Game: the mark of the story up to where the part read begins (or up
    // to the checkpoint, when that is later), now checked: the next
    // checkpoint.
    StoryMark checked;
    std::time_t keptAt = 0;  // when the snapshot was written
    Marks marks;             // Game: what the snapshot says of its story
    std::string why;         // Broken: what was wrong
    std::string movedTo;     // Broken: where the game now lies (empty: it could not be moved)
    std::string moveError;   // Broken and not moved: why
  };
  // Reads the snapshot, and then checks the story it names, in two steps,
  // so that a front end can show itself in between. mark reads a
  // snapshot's marks, or refuses the snapshot with the reason in why. A
  // kept game that is refused is moved aside whole: by loadSnapshot, or by
  // loadStory, which may find the game Broken after all. After Found::Game
  // the next keep appends to the story.
  using MarkReader =
      std::function<std::optional<Marks>(std::string_view snapshot, std::string& why)>;
  Loaded loadSnapshot(const MarkReader& mark);
  void loadStory(Loaded& loaded);
  // Where loadStory begins to read the story that marks name: nothing before it
  // is read. A store that brings its story in before it can read it (the
  // browser's) brings in what follows.
  static std::uint64_t storyReadFrom(const Marks& marks);
  // Moves the game read aside after all, when the game itself
  // refuses its snapshot. Returns where it went (empty when it could not:
  // then nothing more is kept, so that it is not lost).
  std::string moveAside(std::string& error);

  // length bytes of the story kept, from at: a part kept whole, read for
  // the player to see again. Safe from any thread while nothing but appends
  // are written.
  Store::Read readStory(std::uint64_t at, std::size_t length);

  // Writing; each returns false with the reason in error and leaves what
  // was kept before as it was.
  //
  // Keeps snapshot, whose story is the first at bytes of the story kept
  // followed by story. With at 0 the story is written whole (a new game's).
  // After a keep that failed, the story kept is whole up to where it was
  // before: the next keep writes from there, or from anywhere before.
  bool keep(std::string_view snapshot, std::uint64_t at, std::string_view story,
            std::string& error);
  // A new game instead of the kept one: the kept game becomes the backup
  // (replacing an older one). The next keep must be whole (at 0). When the
  // kept game cannot be set aside, nothing more is kept, so it is not lost.
  bool setAside(std::string& error);

 private:
  bool unusable(const std::string& error);
  // The kept game, moved aside (see loadSnapshot).
  Loaded broken(const std::string& why);

  Store& store_;
  std::atomic<Access> access_{Access::Unusable};
  std::string problem_;
  std::uint64_t storyKept_ = 0;  // bytes of the story known to be whole in the store
  bool storyWhole_ = false;      // the store's story is whole up to storyKept_
};

}  // namespace mordavel
