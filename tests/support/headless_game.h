// The game with no screen: a fourth front end, started by the session's one
// start as the window, the terminal and the page are. It plays as the
// terminal does (a tick after the start and after every move) on the
// recording platform, and keeps everything it is told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/chance.h"
#include "session/kept_session.h"
#include "session/played_game.h"
#include "session/store.h"
#include "support/recording_platform.h"

namespace mordavel::testing {

class HeadlessGame : public PlayedGame::Screen {
 public:
  // The kept game in store goes on, or (newGame, or nothing kept) a new
  // one begins whose dice start at seed.
  HeadlessGame(Store& store, std::uint32_t seed, bool newGame = false);
  // Keeps what changed, as a program does at its end.
  ~HeadlessGame() override { session_.finish(); }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // The timer's tick; then the player waits for what it kept to be written.
  void tick();
  // A press of one of the choices on screen, picked by the story so far (a
  // game that goes on picks as the one it goes on from would have); its
  // tick is still to come.
  void press();
  void press(WidgetId button);
  void move() {
    press();
    tick();
  }
  // Leaves the game as the programs do at their end: false when it could
  // not be kept.
  bool finish();

  // The whole story: the kept story shown at the start, then what was told.
  std::string story() const { return kept + screen.story; }
  bool ended() const { return played_.game().app.gameEnded; }
  bool resumed() const { return played_.resumed(); }
  const Game& game() const { return played_.game(); }
  KeptSession& session() { return session_; }

  RecordingPlatform screen;
  std::string kept;    // the kept story's end, when the game went on
  std::string goesOn;  // "Your game ... goes on.", when it did
  // Told outside the story: the notices and the game overs' places, in
  // order (told); the notices alone; the places alone.
  std::vector<std::string> told, notices, places;

 private:
  void moveWithTheClock(SteppedClock* clock) override { clock_ = clock; }
  void showKeptStory(const std::string& story, std::uint64_t) override { kept = story; }
  void owedTick() override { tick(); }
  void tell(const KeptSession::News& news) override;
  void take() { tell(session_.takeNews()); }

  Store& store_;
  std::uint32_t seed_;
  SteppedClock* clock_ = nullptr;
  Chance wallClock_;
  KeptSession session_{screen, store_};
  PlayedGame played_{session_, wallClock_};
};

}  // namespace mordavel::testing
