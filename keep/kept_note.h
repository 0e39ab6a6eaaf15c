// The session's note in a kept game (KeptInfo::note): whether the dice ran
// on a clock that moves with the game (--seed), whether the game was left
// between a press and its tick, the story's checkpoint (the mark of a part
// of it from its start, checked when it was kept, so that a resume reads
// and checks only what follows) and, for a game that has ended, its place
// in the score record as it was told; one "name value" a line:
//
//   stepped-clock 0|1
//   tick-owed 1                      (only when owed)
//   story-checkpoint LENGTH CRC      (hex; only once the story has one)
//   game-over-place TEXT             (only after a game over)
//   game-id HEX                      (the game's identity in the score record)
//
// A reader ignores the lines it does not know, so a note may gain lines
// without a new format; a note without a checkpoint has the whole story
// checked. Games kept before the map (format 1) also noted the rooms the
// player had seen, a bit for each (`rooms-seen HEX`): their map is made of
// those rooms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keep/kept_game.h"

namespace mordavel {

struct KeptNote {
  bool steppedClock = false;
  bool tickOwed = false;
  StoryMark checkpoint;
  std::string place;            // "Your best: ...; this game: 4th of 12."
  std::uint64_t game = 0;       // the game's identity (0: none, kept before it had one)
  std::uint32_t roomsSeen = 0;  // read, never written
};

std::string writeNote(const KeptNote& note);
// Whatever the text holds, only these values come out of it: a place that
// is not one plain line of at most 200 characters (a note made by hand)
// is left out.
KeptNote readNote(std::string_view text);

}  // namespace mordavel
