#include "os/desktop_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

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
  if (started) running_.push_back({pid, argument});
  posix_spawn_file_actions_destroy(&files);
  return started;
}

std::vector<DesktopOpener::Failure> DesktopOpener::reap() {
  // Never wait: the game must keep going while a browser starts.
  std::vector<Failure> failed;
  for (auto it = running_.begin(); it != running_.end();) {
    int status = 0;
    const pid_t got = waitpid(it->pid, &status, WNOHANG);
    if (got == 0) {
      ++it;
      continue;
    }
    // got < 0: someone else collected it, and its end is unknown.
    if (got == it->pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      failed.push_back({it->argument, status});
    it = running_.erase(it);
  }
  return failed;
}

std::string DesktopOpener::Failure::reason() const {
  if (WIFSIGNALED(status))
    return std::string("the desktop's opener was stopped (xdg-open: ") + strsignal(WTERMSIG(status)) +
           ")";
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The exit statuses xdg-open documents.
  const char* why = code == 2   ? "it was not found"
                    : code == 3 ? "no program to open it is set up on this desktop"
                    : code == 4 ? "the program meant to open it failed"
                                : "the desktop's opener failed";
  return std::string(why) + " (xdg-open exit status " + std::to_string(code) + ")";
}

}  // namespace mordavel
