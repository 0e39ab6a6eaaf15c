/*
 * Turns a KeptNote into "name value" lines and back. writeNote always writes the stepped-clock
 * line, and writes each other line only when its field is set. readNote takes the text one line at
 * a time and tests each known prefix in turn, so unknown lines are skipped and a repeated line
 * overwrites an earlier value. Values that fail to parse leave their field at its default.
 */
#include "keep/kept_note.h"

#include <algorithm>
#include <charconv>

namespace mordavel {

namespace {

// Twenty characters are enough for the sixteen hex digits of any 64-bit value; the digits are
// lowercase, with no prefix.
std::string hex(std::uint64_t value) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return std::string(digits, end);
}

// A place as the session tells it: one line of plain text, not too long.
bool plainLine(std::string_view text) {
  // Only printable ASCII from space to tilde passes, so tabs, control bytes and UTF-8 bytes are
  // refused.
  return text.size() <= 200 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// "LENGTH CRC" in hex; the mark of nothing when it is not that.
StoryMark readCheckpoint(std::string_view text) {
  StoryMark mark;
  const char* end = text.data() + text.size();
  auto read = std::from_chars(text.data(), end, mark.length, 16);
  // Exactly one space must follow the length. For example, "1a 3f" gives length 26 and crc 63. Any
  // fault gives a zero mark, which writeNote treats as having no checkpoint.
  if (read.ec != std::errc() || read.ptr == end || *read.ptr != ' ') return {};
  read = std::from_chars(read.ptr + 1, end, mark.crc, 16);
  if (read.ec != std::errc() || read.ptr != end) return {};
  return mark;
}

}  // namespace

std::string writeNote(const KeptNote& note) {
  return std::string("stepped-clock ") + (note.steppedClock ? "1" : "0") + "\n" +
         (note.tickOwed ? "tick-owed 1\n" : "") +
         (note.checkpoint.length > 0 ? "story-checkpoint " + hex(note.checkpoint.length) + " " +
                                           hex(note.checkpoint.crc) + "\n"
                                     : "") +
         (note.place.empty() ? "" : "game-over-place " + note.place + "\n") +
         (note.game ? "game-id " + hex(note.game) + "\n" : "");
}

KeptNote readNote(std::string_view text) {
  KeptNote note;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline is taken whole.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const auto value = [&](std::string_view name) {
      return line.rfind(name, 0) == 0 ? line.substr(name.size()) : std::string_view();
    };
    if (const std::string_view seen = value("rooms-seen "); !seen.empty()) {
      std::uint32_t rooms = 0;
      std::from_chars(seen.data(), seen.data() + seen.size(), rooms, 16);
      // Parse errors leave rooms at 0. The mask keeps bits 1 to 19, so "rooms-seen 3" gives 2,
      // which is room 1 alone.
      note.roomsSeen = rooms & 0xFFFFEu;  // rooms 1..19
    }
    if (value("stepped-clock ") == "1") note.steppedClock = true;
    if (value("tick-owed ") == "1") note.tickOwed = true;
    if (const std::string_view mark = value("story-checkpoint "); !mark.empty())
      note.checkpoint = readCheckpoint(mark);
    if (const std::string_view place = value("game-over-place "); !place.empty() && plainLine(place))
      note.place = place;
    if (const std::string_view id = value("game-id "); !id.empty()) {
      std::uint64_t game = 0;
      const auto read = std::from_chars(id.data(), id.data() + id.size(), game, 16);
      if (read.ec == std::errc() && read.ptr == id.data() + id.size()) note.game = game;
    }
  }
  return note;
}

}  // namespace mordavel
