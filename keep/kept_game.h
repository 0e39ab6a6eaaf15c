// The kept game: a whole game as a small string of bytes, and back.
//
// A snapshot (captureGame() then encodeKept(), kept_state.h) holds
// everything needed to go on exactly: the room, the map the player has found (rooms entered, exits taken), every
// entity with its place and wounds, the inventory, the scores' figures, every
// trigger and story section, the application's fields, the action buttons
// (rows, labels, what they do), which fixed buttons show, the pictures asked
// for, and the dice (the random engine, and the clock when it is one that
// moves with the game, as --seed's). restoreGame() checks all of it against
// a freshly built game before it changes anything, then either restores it
// whole or refuses with a reason: never a half-loaded game.
//
// The story's text is not in the snapshot: it only grows, so the store keeps
// it in a file of its own that is only appended to. The snapshot records the
// story's length and CRC-32 (StoryMark) so the store can tell a story that
// does not belong to the state, and cut a torn tail back to where it belongs.
//
// This library knows no files, no FLTK and no POSIX: the desktop store and
// the web page both use it.
//
// The format. Every number little-endian.
//
//   offset  size  what
//        0     8  magic "MORDKEPT"
//        8     4  format version (kKeptFormat)
//       12     4  payload length in bytes
//       16     4  CRC-32 (IEEE) of bytes 0..15 followed by the payload
//       20     n  payload: the state, laid out as the version says
//
// These first 20 bytes keep their meaning in every version. The rules:
// - Anything shorter than its length says, longer, with another magic or a
//   checksum that does not match is damaged and is refused.
// - A version older than this program's is read by this program (each new
//   version adds the reading of the older ones), so an update never loses a
//   kept game.
// - A version newer than this program's is refused ("made by a newer
//   version"): an older program does not guess at a newer game.
// - A payload that reads to its end but breaks a rule of the game (a room
//   outside 1..19, a wound level outside 0..7, a count or an id out of range,
//   a button without its record, ...) is refused with the first fault found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/crc32.h"

namespace mordavel {

class Game;

// 1: the first. 2: adds the map (the rooms entered and the exits taken,
// after the rooms). A game of format 1 is read with a map of the room the
// player is in alone; the session adds the rooms its note recalls.
inline constexpr std::uint32_t kKeptFormat = 2;
// No kept game comes near this; a store need read no more than this many
// bytes before it knows the file is not one.
inline constexpr std::size_t kMaxKeptBytes = 4u << 20;

// The story a state belongs to: its length in bytes and its CRC-32.
struct StoryMark {
  std::uint64_t length = 0;
  std::uint32_t crc = 0;
  friend bool operator==(const StoryMark& a, const StoryMark& b) {
    return a.length == b.length && a.crc == b.crc;
  }
  friend bool operator!=(const StoryMark& a, const StoryMark& b) { return !(a == b); }
};

// The mark of a story that grows: each appended piece costs its own length,
// never the whole story's.
class StoryChecksum {
 public:
  StoryChecksum() = default;
  explicit StoryChecksum(StoryMark from) : mark_(from) {}

  void append(std::string_view text) {
    mark_.crc = crc32(text, mark_.crc);
    mark_.length += text.size();
  }
  StoryMark mark() const { return mark_; }

  // The mark of a whole story at once.
  static StoryMark of(std::string_view story) {
    StoryChecksum sum;
    sum.append(story);
    return sum.mark();
  }

 private:
  StoryMark mark_;
};

// What a snapshot carries besides the game.
struct KeptInfo {
  StoryMark story;          // the story the state belongs to
  std::int64_t keptAt = 0;  // when it was kept, seconds since 1970 UTC; 0 unknown
  // The front end's own bytes (at most kMaxNoteBytes), kept and given back
  // untouched; the game never reads them.
  std::string note;
};
inline constexpr std::size_t kMaxNoteBytes = 4096;

struct LoadResult {
  bool ok = false;
  std::string reason;  // one line saying why it was refused; empty when ok
  KeptInfo info;       // filled when ok
  std::uint32_t format = 0;  // the format it was kept in, when ok
  explicit operator bool() const { return ok; }
};

// Checks the frame of a snapshot (magic, length, checksum, version) and
// reads its KeptInfo, without a game: what a store needs to check the story
// before it builds one. A snapshot that passes may still be refused by
// restoreGame for its contents.
LoadResult readKeptInfo(std::string_view bytes);

// Restores a snapshot into `fresh`: a Game just built, whose first game has
// NOT been started (no app.Init()). Everything is checked first; on refusal
// `fresh` and its platform are untouched. On success the game is exactly as
// it was kept, and the platform has been told what the screen shows: the
// action buttons (addActionButton, top row first, with their ids), the six
// fixed buttons (setVisible) and the pictures (showPicture, in the order
// they were last asked for, so the panel ends on the same one). The story
// text is the store's to put back (with appendStory); restoreGame writes
// none.
LoadResult restoreGame(Game& fresh, std::string_view bytes);

}  // namespace mordavel
