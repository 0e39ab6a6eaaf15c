// The game a front end plays, started the one way every front end starts
// it: the kept game is opened, the dice get their clock (a stepped one for
// --seed, or for a kept game that had one), the Game is built, and the
// kept game goes on (its story's end shown, the tick it is owed given) or
// a new one begins; then the first notices are told. What differs between
// the window, the terminal, the page and the tests' headless game is only
// how each shows these things: the Screen each implements.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/chance.h"
#include "app/game.h"
#include "session/kept_session.h"

namespace mordavel {

class PlayedGame {
 public:
  // What a front end does its own way at a start.
  class Screen {
   public:
    virtual ~Screen() = default;
    // The dice run on clock from now on, which moves with the game's ticks
    // (nullptr: on the wall clock).
    virtual void moveWithTheClock(SteppedClock* clock) = 0;
    // The kept game goes on: its story's end, which begins at byte at of
    // the whole story. The screen's to show, not the game's to tell again.
    virtual void showKeptStory(const std::string& story, std::uint64_t at) = 0;
    // The game is owed a tick: a new game's first, or the one a kept game
    // was left owing. Given now, or (the window) before anything else.
    virtual void owedTick() = 0;
    // What the session has to tell outside the story.
    virtual void tell(const KeptSession::News& news) = 0;
  };

  struct Asked {
    bool newGame = false;               // --new, --seed, or the page's new game
    std::optional<std::uint32_t> seed;  // the dice of a new game start there
    // How the player starts a new game instead of the one that goes on,
    // said after "goes on" (the terminal's "n"); empty when a button does.
    std::string newGameKey;
  };

  PlayedGame(KeptSession& session, Chance& wallClock) : session_(session), wallClock_(wallClock) {}

  // Opens the kept game, then starts the game on screen: the kept one goes
  // on, or a new one begins.
  void start(Screen& screen, const Asked& asked) {
    open(asked);
    start(screen);
  }
  // The same in two steps, for a front end that brings the kept story in
  // before it starts (the page): it asks session().keptStoryReadFrom() in
  // between.
  void open(const Asked& asked);
  void start(Screen& screen);
  // A new game in place of the one under way, which becomes the kept
  // backup once the new one is first kept (n, Ctrl+N, the notice's
  // button). Not from inside the game's own event.
  void startAnother(Screen& screen);

  bool started() const { return game_ != nullptr; }
  Game& game() { return *game_; }
  const Game& game() const { return *game_; }
  // Whether the kept game went on at the start.
  bool resumed() const { return resumed_; }
  KeptSession& session() { return session_; }

 private:
  Chance& chance() { return stepped_ ? static_cast<Chance&>(*stepped_) : wallClock_; }
  void startNew(Screen& screen, bool instead);

  KeptSession& session_;
  Chance& wallClock_;
  // A seeded game's clock, or a kept game's that had one: it is kept with
  // the game, and the games after it go on with it.
  std::optional<SteppedClock> stepped_;
  std::string newGameKey_;
  bool resumed_ = false;
  std::unique_ptr<Game> game_;
};

}  // namespace mordavel
