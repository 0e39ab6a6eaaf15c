#include "session/played_game.h"

namespace mordavel {

void PlayedGame::open(const Asked& asked) {
  newGameKey_ = asked.newGameKey;
  session_.open(asked.newGame);
  if (asked.seed || session_.keptSteppedClock())
    stepped_.emplace(asked.seed.value_or(wallClock_.milliseconds()));
}

void PlayedGame::start(Screen& screen) {
  screen.moveWithTheClock(stepped_ ? &*stepped_ : nullptr);
  // Builds every manager in order and opens the window.
  game_ = std::make_unique<Game>(session_.platform(), chance());
  resumed_ = session_.resume(*game_);
  if (!resumed_) return startNew(screen, false);
  // It goes on after its last tick, or with the one it was left owing.
  screen.showKeptStory(session_.keptStory(), session_.keptStoryAt());
  if (session_.tickOwed()) screen.owedTick();
  KeptSession::News news = session_.takeNews();
  news.goesOn = session_.goesOnNotice(newGameKey_);
  // A game that had ended shows its end again, with its place: Restart
  // Game goes on from it.
  news.offersNewGame = !session_.keptEnded();
  screen.tell(news);
}

void PlayedGame::startAnother(Screen& screen) {
  game_.reset();
  game_ = std::make_unique<Game>(session_.platform(), chance());
  startNew(screen, true);
}

void PlayedGame::startNew(Screen& screen, bool instead) {
  // What the player must know comes before the story.
  screen.tell(session_.takeNews());
  session_.startNew(*game_, instead);
  // The window's timer ticks before the player can press anything.
  screen.owedTick();
  screen.tell(session_.takeNews());
}

}  // namespace mordavel
