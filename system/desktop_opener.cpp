#include "system/desktop_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace mordavel {

bool DesktopOpener::open(const std::string& argument) {
  // The opener's own chatter is not the game's to show, and what the
  // player types is not the opener's to read.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::string program = "xdg-open";
  std::string arg = argument;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // No shell: the address or path reaches the opener as one argument.
  const bool started = posix_spawnp(&pid, "xdg-open", &files, nullptr, argv, environ) == 0;
  if (started) running_.push_back(pid);
  posix_spawn_file_actions_destroy(&files);
  return started;
}

void DesktopOpener::reap() {
  // Never wait: the game must keep going while a browser starts.
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                 running_.end());
}

}  // namespace mordavel
