// The desktop's opener (xdg-open), started for a web address or a document
// without a shell and without waiting for it; how it ended is looked at
// later, never waited for.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace mordavel {

class DesktopOpener {
 public:
  // An opener that ended without opening what it was given.
  struct Failure {
    std::string argument;
    int status = 0;  // as waitpid reports it
    // Why, in the player's words, with xdg-open's own exit status.
    std::string reason() const;
  };

  ~DesktopOpener() { reap(); }

  // Starts the opener with argument as its one argument, its output sent to
  // /dev/null. Returns false when no opener could be started.
  bool open(const std::string& argument);
  // Collects the openers that have ended, never waiting, and returns those
  // that failed.
  std::vector<Failure> reap();
  // True while an opener started here has not been collected.
  bool busy() const { return !running_.empty(); }

 private:
  struct Started {
    pid_t pid;
    std::string argument;
  };
  std::vector<Started> running_;
};

}  // namespace mordavel
