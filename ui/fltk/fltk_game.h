// The game in the window: the platform, the source of chance and the Game
// itself, which every new game builds afresh.
#pragma once

#include <memory>

#include "app/chance.h"
#include "app/game.h"
#include "ui/fltk/fltk_platform.h"

namespace mordavel {

class FltkGame {
 public:
  // Ctrl+N in the window starts a new game here.
  explicit FltkGame(Chance& chance);
  FltkGame(const FltkGame&) = delete;
  FltkGame& operator=(const FltkGame&) = delete;

  // Starts a game exactly as a fresh start shows it: the first one opens
  // the window; a later one clears the window (story, buttons, notice) and
  // builds every manager anew. Not from inside the game's own event.
  void newGame();

  FltkPlatform& platform() { return platform_; }

 private:
  FltkPlatform platform_;
  Chance& chance_;
  std::unique_ptr<Game> game_;  // goes before the platform it draws on
};

}  // namespace mordavel
