// The desktop's store: what the game keeps for a player, in files in the
// XDG folders.
//
//   state folder   lock          held (flock) for the whole run by the copy
//                                that keeps the game
//                  game/state    the snapshot, replaced whole
//                  game/story    the story, only ever appended to
//                  backup/       the game that a new game replaced
//                  game.broken-TIMESTAMP/   a kept game that could not be read
//   data folder    scores, scores.lock
//   config folder  settings
//
// Files are written whole (a temporary file, fsync, rename, fsync of the
// folder) and readable by their owner only; a write returns only once all it
// made is on disk, so that a keep is told only once a power cut cannot take
// it back; nothing is read without a bound, through a link or from
// a FIFO. The writes run on a thread of their own, in the order asked.
#pragma once

#include <string>

#include "os/background_writer.h"
#include "session/store.h"

namespace mordavel {

class FileStore : public Store {
 public:
  // Empty folders (no home) keep nothing.
  FileStore(std::string stateFolder, std::string dataFolder, std::string configFolder);
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  Access lockGame(std::string& problem) override;
  bool lockScores(std::string& error) override;
  void unlockScores() override;

  Read read(Item item, std::size_t most) override;
  Read readRange(Item item, std::uint64_t at, std::size_t length) override;
  bool write(Item item, std::string_view bytes, std::string& error) override;
  bool append(Item item, std::uint64_t at, std::string_view bytes, std::string& error) override;
  std::string moveAside(Item item, std::string& error) override;
  bool setAside(std::string& error) override;
  std::string where(Item item) const override;

  void later(std::function<void()> job) override { writer_.post(std::move(job)); }
  void waitForWrites() override { writer_.drain(); }

 private:
  std::string folderOf(Item item) const;
  std::string inState(const char* name) const { return state_ + "/" + name; }
  Read readGame(Item item, std::uint64_t at, std::size_t bytes, bool range);
  void closeStory();
  void clearLeftovers();
  // The game's folder, made when needed and its name on disk; never a link.
  bool gameFolder(std::string& error);
  bool isGameFolder(std::string& error) const;

  std::string state_, data_, config_;
  int lockFd_ = -1, scoresLockFd_ = -1;
  int storyFd_ = -1;
  std::uint64_t storyEnd_ = 0;  // where the open story file ends
  bool gameSynced_ = false;     // the game folder's name known to be on disk
  BackgroundWriter writer_;     // last: stops first, with every job done
};

}  // namespace mordavel
