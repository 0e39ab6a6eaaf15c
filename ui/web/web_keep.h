// The game kept in the browser's storage: the desktop's snapshot bytes and
// rules (keep/kept_game.h), the story beside the snapshot, only ever added
// to; and the record of finished games in the desktop's format
// (formats/scores.h). web_page.js holds the storage; this side decides what
// is kept.
#pragma once

#include <cstdint>
#include <string>

#include "keep/kept_game.h"

namespace mordavel {

class Game;
class Platform;

class PageKeeper {
 public:
  explicit PageKeeper(Game& game) : game_(game) {}

  // Goes on with the kept game when there is one and it reads whole: the
  // story, the buttons and the picture come back and the page says so.
  // A kept game that cannot be read is moved aside and told; then, as with
  // nothing kept, returns false and a new game is the caller's to start.
  bool resume(Platform& platform);

  // After every event that changed the page: keeps the game with what it
  // told, or only the story once the game has ended. The first refusal of
  // the storage is told, and nothing more is tried. A game that has just
  // ended goes into the score record, and the page shows its place there.
  void keep(const std::string& told);

 private:
  void seeRoom();
  void record();

  Game& game_;
  StoryChecksum story_;
  std::uint32_t roomsSeen_ = 0;  // bit n: room n, for the score record
  bool ended_ = false;
  bool fresh_ = true;     // the next keep replaces whatever was kept
  bool stopped_ = false;  // the storage refused: play on, keep nothing
};

}  // namespace mordavel
