// A store in memory that records what is asked of it, and fails the Nth
// call that writes, locks or moves when a test says so: the session is
// tried against every failure a disk can give, with no files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "session/store.h"

namespace mordavel::testing {

class RecordingStore : public Store {
 public:
  using Items = std::map<Item, std::string>;

  Access lockGame(std::string& problem) override;
  bool lockScores(std::string& error) override;
  void unlockScores() override { scoresLocked = false; }
  Read read(Item item, std::size_t most) override;
  Read readRange(Item item, std::uint64_t at, std::size_t length) override;
  bool write(Item item, std::string_view bytes, std::string& error) override;
  bool append(Item item, std::uint64_t at, std::string_view bytes, std::string& error) override;
  std::string moveAside(Item item, std::string& error) override;
  bool setAside(std::string& error) override;
  std::string where(Item item) const override;

  // What is kept, by item; the backup; what was moved aside, by name.
  Items items, backup;
  std::map<std::string, Items> aside;
  // Items that read as refused, with why.
  std::map<Item, std::string> refused;
  // The game's lock: held elsewhere, or unusable.
  Access access = Access::Keeping;
  bool scoresLocked = false;
  // Every call that changes something or takes a lock, as "write state",
  // "append story", "lock game"...
  std::vector<std::string> calls;
  // The story's bytes read back: in all, the most at once, and from where
  // at the earliest.
  std::uint64_t storyRead = 0;
  std::size_t mostStoryRead = 0;
  std::uint64_t storyReadFrom = UINT64_MAX;
  // When set, the call that makes calls that long fails; failed counts the
  // failures.
  int failAt = 0, failed = 0;

 private:
  bool fails(const std::string& call, std::string& error);
  // The bytes kept for item; null when there are none, or when the item
  // reads as refused (then out says so).
  const std::string* lookUp(Item item, Read& out) const;
  void noteRead(Item item, std::uint64_t at, std::size_t bytes);
};

}  // namespace mordavel::testing
