#include "ui/fltk/fltk_game.h"

namespace mordavel {

FltkGame::FltkGame(Chance& chance) : chance_(chance) {
  platform_.onNewGame([this] { newGame(); });
}

void FltkGame::newGame() {
  if (game_) {
    game_.reset();
    platform_.clearForNewGame();
  }
  // Builds every manager in order; the first game opens the window.
  game_ = std::make_unique<Game>(platform_, chance_);
  game_->app.Init();
}

}  // namespace mordavel
