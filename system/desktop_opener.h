// The desktop's opener (xdg-open), started for a web address or a document
// without a shell and without waiting for it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace mordavel {

class DesktopOpener {
 public:
  ~DesktopOpener() { reap(); }

  // Starts the opener with argument as its one argument, its output sent to
  // /dev/null. Returns false when no opener could be started.
  bool open(const std::string& argument);
  // Collects openers that have ended; never waits.
  void reap();

 private:
  std::vector<pid_t> running_;  // started, not yet reaped
};

}  // namespace mordavel
