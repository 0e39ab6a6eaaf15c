// Waiting for a forked child, for a generous while: a child that hangs
// fails the test that forked it instead of hanging the run.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mordavel::testing {

// Waits up to 30 s for child to end (or, with WUNTRACED in options, to
// stop); true with its status. A child still running then is killed.
inline bool waitForChild(pid_t child, int& status, int options = 0) {
  for (int waited = 0; waited < 3000; ++waited) {
    const pid_t got = waitpid(child, &status, options | WNOHANG);
    if (got == child) return true;
    if (got < 0) return false;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

}  // namespace mordavel::testing
