// The system calls behind the kept files with one of them failing, as a
// disk that is full or failing would fail it: the Nth call made while this
// is installed fails with a chosen errno and does nothing (a close still
// closes: that is what a failed close does), or every call of one name.
// Every call is noted by name.
#pragma once

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace mordavel::testing {

class FailingCalls {
 public:
  // Installs itself until it goes; failAt 0 fails nothing, only counts.
  explicit FailingCalls(int failAt = 0, int error = EIO);
  // Fails every call of this name.
  explicit FailingCalls(std::string name, int error = EIO);
  // A disk that fills at the Nth call and stays full: from then on every
  // call that would take room (a write, a new file or folder) fails with
  // ENOSPC.
  static constexpr struct StaysFull {} staysFull{};
  FailingCalls(int fullAt, StaysFull);
  ~FailingCalls();
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

  // Every call made so far, by name ("open", "fsync", "rename"...).
  std::vector<std::string> calls() const;
  // The name of the call that failed, or empty.
  std::string failed() const;

  // For the table's entries: whether the call named fails now.
  bool fails(const char* name);

 private:
  const int failAt_, error_;
  const bool staysFull_ = false;
  const std::string failName_;
  mutable std::mutex mutex_;  // the writer's thread makes calls too
  std::vector<std::string> calls_;
  std::string failed_;
};

}  // namespace mordavel::testing
