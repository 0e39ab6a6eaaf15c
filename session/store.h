// Where the session keeps what it keeps for a player: the game in progress
// (its snapshot and its story), the game a new one replaced (the backup),
// the record of finished games and the window's settings. The desktop keeps
// them in files (stores/file_store.h), the browser in its own storage.
//
// A store only reads, writes, locks and moves aside; what is kept when, what
// counts as whole and what the player is told is the session's. Every call
// may fail: it then says why in one short phrase and leaves what was kept
// as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace mordavel {

class Store {
 public:
  enum class Item {
    State,     // the snapshot of the game in progress, replaced whole
    Story,     // its story, only ever appended to
    Scores,    // the record of finished games
    Settings,  // the window's settings
  };

  struct Read {
    enum class Outcome { Read, Missing, Refused };
    Outcome outcome = Outcome::Missing;
    std::string bytes;
    std::string why;           // Refused: what is wrong with it ("it is a folder")
    std::time_t modified = 0;  // when it was last written, when the store knows
  };

  enum class Access {
    Keeping,    // the game's lock is ours: this copy reads and keeps the game
    Elsewhere,  // another copy holds it: nothing of the game is read or written
    Unusable,   // the store cannot keep the game (problem says why)
  };

  virtual ~Store() = default;

  // Takes the game's lock, for as long as the store lives; problem says
  // why it is Unusable.
  virtual Access lockGame(std::string& problem) = 0;
  // Takes the score record's lock, which another copy holds only while it
  // adds a game, until unlockScores().
  virtual bool lockScores(std::string& error) = 0;
  virtual void unlockScores() = 0;

  // All of item, when it holds at most most bytes.
  virtual Read read(Item item, std::size_t most) = 0;
  // The length bytes of item from offset at, whatever follows them;
  // Refused when it is shorter. Unless a store can read just those, all of
  // it is read (the story may be a lifetime's: the files read just those).
  virtual Read readRange(Item item, std::uint64_t at, std::size_t length);
  // Replaces item whole, or leaves it as it was.
  virtual bool write(Item item, std::string_view bytes, std::string& error) = 0;
  // Writes bytes at offset at of item, dropping whatever lay beyond it,
  // and makes them safe before it returns.
  virtual bool append(Item item, std::uint64_t at, std::string_view bytes, std::string& error) = 0;

  // Moves item aside under a name that says it is broken (State or Story:
  // the whole kept game); returns that name, or empty with the reason in
  // error.
  virtual std::string moveAside(Item item, std::string& error) = 0;
  // The kept game becomes the backup, in place of an older one, which goes
  // only once the newer one has taken its place.
  virtual bool setAside(std::string& error) = 0;
  // Where item is kept, for a message to the player.
  virtual std::string where(Item item) const = 0;

  // Runs a job that writes, after those asked for before: at once, or on a
  // thread of the store's own so that no press waits for a disk.
  virtual void later(std::function<void()> job) { job(); }
  // Waits until every job asked for has run.
  virtual void waitForWrites() {}
};

}  // namespace mordavel
