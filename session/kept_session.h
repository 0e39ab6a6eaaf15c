// The kept game around a running game, for every front end: the kept game
// goes on at the start, every event that changed the game is kept, a game
// that ends goes into the score record and is kept as it ended until the
// player restarts it. Everything the player is told about keeping is said
// here; each front end only shows it.
//
// The session stands between the game and the front end's platform: the
// game is built on platform(), which passes everything on to the screen and
// notes the story and every change. After an event that changed the game,
// the session keeps it at the next event that is not a press (the timer's
// tick follows every press), so a press and what its tick clears away are
// kept together; a game left between the two is kept with the tick it is
// owed. The keeps go to the store through a queue (keep_queue.h): no press
// waits for a disk. A front end starts its game through PlayedGame
// (played_game.h), which opens, resumes or starts one the same way for all.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_game.h"
#include "keep/kept_note.h"
#include "keep/kept_state.h"
#include "session/keep_queue.h"
#include "session/kept_store.h"
#include "session/score_record.h"
#include "session/store.h"
#include "ui/platform.h"

namespace mordavel {

class Game;

class KeptSession {
 public:
  // store keeps the game and the scores; it outlives the session.
  KeptSession(Platform& screen, Store& store);
  // Writes what is still waiting.
  ~KeptSession();
  KeptSession(const KeptSession&) = delete;
  KeptSession& operator=(const KeptSession&) = delete;

  // The platform to build the game on.
  Platform& platform() { return *forward_; }

  // Before the game is built: takes the store's lock and reads the kept
  // game's snapshot (decoded once, here), or, with newGame, leaves it to be
  // set aside as the backup once the new game is first kept.
  void open(bool newGame);
  // Once the game is built (and not started): the kept game's story is read
  // and checked, and the game goes on in it (true). The end of its story is
  // then keptStory(), for the front end to show on its own screen as it
  // can. False when there is none, or it could not be restored (the player
  // is told): then start a new one.
  bool resume(Game& game);
  // Starts a new game in a game just built (and not started). With instead,
  // it replaces the game under way, which becomes the backup once the new
  // one is first kept.
  void startNew(Game& game, bool instead = false);

  // The kept story's last part (at most a few hundred kilobytes, from the
  // start of a line), and where it begins in the whole story. Valid from
  // resume() until the next event.
  const std::string& keptStory() const { return tail_; }
  std::uint64_t keptStoryAt() const { return tailAt_; }
  // How long the whole story is, in bytes.
  std::uint64_t storyLength() const { return mark_.mark().length; }
  // length bytes of the story from at (fewer at its end), for the player
  // to see again or save: the part not yet kept from memory, the rest from
  // the store. Nothing when the store cannot give it back.
  std::optional<std::string> storyPart(std::uint64_t at, std::size_t length);
  // The game that goes on was left between a press and the tick that acts
  // on it: the start (played_game.h) gives it that tick before anything
  // else.
  bool tickOwed() const { return tickOwedAtResume_; }
  // "Your game from 2025-03-12 14:25 goes on." With newGameKey, how to
  // start a new game instead follows ("...; n starts a new game instead.").
  // A game that had ended: "Your game from 2025-03-12 14:25 has ended."
  // (its Restart Game is there, and takeGameOver() tells its place again).
  std::string goesOnNotice(const std::string& newGameKey = {}) const;
  // Dice asked for by number while the kept game goes on: they are not used,
  // and newGameKey starts a game with them ("Seed 7 is not used, ...").
  static std::string seedNotUsedNotice(std::uint32_t seed, const std::string& newGameKey);
  // After open(): where resume() begins to read the kept game's story, for
  // a store that brings its story in before the game reads it; none when
  // no kept game is to be read.
  std::optional<std::uint64_t> keptStoryReadFrom() const;
  // Whether the game has ended: right after resume(), a kept game that
  // had, from which only Restart Game goes on.
  bool keptEnded() const { return ended_; }
  // Whether the game read by open ran its dice on a clock that moves with
  // the game (--seed's): it goes on only on such a clock.
  bool keptSteppedClock() const {
    return kept_.found == KeptStore::Loaded::Found::Game && keptNote_.steppedClock;
  }
  // Whether this copy keeps its game (false: another copy does, or the
  // folder cannot be used).
  bool keeping() const {
    return keptStore_ && keptStore_->access() == KeptStore::Access::Keeping;
  }

  // What the player is to be told outside the story, each thing once: a
  // kept game that could not be read, another copy keeping the game, a
  // folder that cannot be written. Taken by the front end after the start
  // and after every event (with the rest of the news: takeNews()).
  std::vector<std::string> takeNotices();

  // Everything to tell outside the story, gathered once for every front end.
  struct News {
    // At a start that goes on: "Your game from ... goes on." (or "has ended.").
    std::string goesOn;
    bool offersNewGame = false;  // the game went on, and a new one may replace it
    std::vector<std::string> notices;
    std::optional<std::string> place;  // a game over's place in the score record
    // While the game as it stands is not kept: why (see keepTrouble()).
    std::string trouble;
    // goesOn, the notices and the place, in that order, each a paragraph.
    std::string text() const;
  };
  // The notices and the game over's place, taken; the keep's trouble as
  // it stands. (A start that goes on adds goesOn: played_game.h.)
  News takeNews();
  // While the game as it stands is not kept because the last keep failed:
  // that, as it was first told (a front end that clears its notices at
  // every press shows it again); empty once a keep succeeds.
  std::string keepTrouble();
  // The score record for a short notice: how many games it holds and the
  // best of them, or why it cannot be read.
  std::string scoresNotice() const;
  // Called after every event, for a front end that tells things as they
  // come (the window, the page): then take them.
  void afterEveryEvent(std::function<void()> then) { eventDone_ = std::move(then); }
  // Whether writes are still on their way: a front end that waits for the
  // player (the terminal) looks again for notices once they are done.
  bool writing() const { return queue_.writing(); }

  // Keeps what changed and waits until everything is written: at close and
  // on the ending signals. False when the game as it stands could not be
  // kept: takeNotices() then says so, for the front end to tell before it
  // ends.
  bool finish();
  // Runs a job of the front end's own (writing its settings) where the
  // store writes, after what was asked before.
  void writeLater(std::function<void()> job) { queue_.post(std::move(job)); }

 private:
  class Forwarder;
  friend class Forwarder;

  void noteChange() { dirty_ = true; }
  void noteStory(const std::string& text, bool replaced);
  void afterEvent(const Event& event);
  void startTracking(Game& game, StoryMark from);
  void goOnFrom(const KeptStore::Loaded& kept, Game& game);
  void newStory(StoryMark from);
  void dropKept();
  void keepNow();
  void gameEnded();
  void takeWriterNotices();
  void tell(const std::string& notice) { notices_.push_back(notice); }
  // After a game has ended: its place in the score record
  // ("Your best: ...; this game: 4th of 12."), once; again once when that
  // ended game is resumed.
  std::optional<std::string> takeGameOver();

  Platform& screen_;
  Store& store_;  // where everything is kept
  ScoreRecord scores_;
  std::unique_ptr<KeptStore> keptStore_;  // the kept game in store_, once open
  KeepQueue queue_;                       // goes before the kept store it writes to
  std::unique_ptr<Platform> forward_;

  Game* game_ = nullptr;
  // The kept game as open read it, decoded once, until resume takes it.
  KeptStore::Loaded kept_;
  KeptState keptState_;
  std::uint32_t keptFormat_ = 0;
  KeptNote keptNote_;
  std::time_t keptAt_ = 0;

  // The story's mark, and the part of it not known to be kept: what
  // follows heldAt_. A copy that cannot keep holds all of its own story.
  StoryChecksum mark_;
  std::string held_;
  std::uint64_t heldAt_ = 0;
  std::uint64_t sent_ = 0;  // how much of it the keeps handed on so far hold
  // The checkpoint kept in the note, and the mark that takes its place
  // once the story has grown far enough past it.
  StoryMark checkpoint_, candidate_;
  std::string tail_;  // the kept story's end, as resume read it
  std::uint64_t tailAt_ = 0;
  bool dirty_ = false;     // changed since the last keep
  bool wholeNext_ = true;  // the next keep sends the whole story
  bool setAsideFirst_ = false;
  bool ended_ = false;      // the game had ended at the last event
  std::string place_;       // its place in the score record, as told
  // The game's identity, kept with it: its end played again after a keep
  // was lost is not recorded twice.
  std::uint64_t gameId_ = 0;
  bool pressLast_ = false;  // the last event was a press: its tick is owed
  bool tickOwedAtResume_ = false;

  std::vector<std::string> notices_;
  std::vector<std::string> toldFromWriter_;  // the kinds of the writer's failures told
  bool failureToldAtFinish_ = false;         // the last keep's failure, told as it ended
  std::optional<std::string> gameOver_;
  std::function<void()> eventDone_;
};

}  // namespace mordavel
