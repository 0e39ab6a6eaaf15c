#include "text/child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace mordavel::text_testing {

namespace {

// Bounded only so that a hanging game fails instead of hanging the run.
constexpr auto kPatience = std::chrono::seconds(60);

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // No test reaches the real desktop unless it asks to.
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  for (const auto& [name, value] : extra) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A pseudo-terminal of this width for the game's standard output, raw so
// that it passes the bytes as they are. Returns false when there is none.
bool openTerminal(int columns, int& controller, int& terminal) {
  controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) return false;
  const char* name = ptsname(controller);
  terminal = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (terminal < 0) return false;
  termios raw{};
  if (tcgetattr(terminal, &raw) != 0) return false;
  cfmakeraw(&raw);
  const winsize size{24, static_cast<unsigned short>(columns), 0, 0};
  return tcsetattr(terminal, TCSANOW, &raw) == 0 && ioctl(terminal, TIOCSWINSZ, &size) == 0;
}

}  // namespace

TextChild::TextChild(const std::vector<std::string>& args, const ChildSetup& setup) {
  // A game that has already ended must not take the test down with it.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes: " << std::strerror(errno);
    return;
  }
  if (setup.terminalColumns > 0) {
    close(out[0]);
    close(out[1]);
    if (!openTerminal(setup.terminalColumns, out[0], out[1])) {
      ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
      return;
    }
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (setup.closedStdin)
    posix_spawn_file_actions_addclose(&files, STDIN_FILENO);
  else
    posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, err[1], STDERR_FILENO);
  if (!setup.cwd.empty()) posix_spawn_file_actions_addchdir_np(&files, setup.cwd.c_str());

  std::vector<std::string> argv = {MORDAVEL_TEXT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::map<std::string, std::string> env = homeEnvironment(
      setup.home.empty() ? ownHome_.path().string() : setup.home);
  for (const auto& [name, value] : setup.env) env[name] = value;
  std::vector<std::string> envp = childEnvironment(env);
  // The child inherits the limit, and SIGXFSZ ignored: a write past the
  // limit fails with EFBIG instead of ending the game.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const auto xfsz = setup.fileSizeLimit >= 0 ? signal(SIGXFSZ, SIG_IGN) : SIG_DFL;
  if (setup.fileSizeLimit >= 0) {
    rlimit limited = before;
    limited.rlim_cur = static_cast<rlim_t>(setup.fileSizeLimit);
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  const int spawned = posix_spawn(&pid_, MORDAVEL_TEXT_BINARY, &files, nullptr,
                                  pointers(argv).data(), pointers(envp).data());
  if (setup.fileSizeLimit >= 0) {
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, xfsz);
  }
  posix_spawn_file_actions_destroy(&files);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (spawned != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << MORDAVEL_TEXT_BINARY << ": " << std::strerror(spawned);
  }
  for (int fd : {in_, out_, err_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (setup.closedStdin) closeFd(in_);
}

TextChild::~TextChild() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  closeFd(in_);
  closeFd(out_);
  closeFd(err_);
}

bool TextChild::pump(std::string* toSend) {
  pollfd fds[3];
  int n = 0;
  if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
  if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
  if (toSend && !toSend->empty() && in_ >= 0) fds[n++] = {in_, POLLOUT, 0};
  if (n == 0) return true;
  const int waited = poll(fds, static_cast<nfds_t>(n), 1000);
  if (waited < 0 && errno != EINTR) return false;
  for (int i = 0; i < n; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == in_) {
      const ssize_t w = write(in_, toSend->data(), toSend->size());
      if (w > 0) toSend->erase(0, static_cast<std::size_t>(w));
      if (w < 0 && errno != EAGAIN && errno != EINTR) toSend->clear();  // the game stopped reading
      continue;
    }
    char chunk[65536];
    const ssize_t r = read(fds[i].fd, chunk, sizeof chunk);
    std::string& into = fds[i].fd == out_ ? result_.out : result_.err;
    if (r > 0) {
      into.append(chunk, static_cast<std::size_t>(r));
    } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
      closeFd(fds[i].fd == out_ ? out_ : err_);
    }
  }
  return true;
}

void TextChild::send(const std::string& text) {
  std::string left = text;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!left.empty() && in_ >= 0) {
    if (std::chrono::steady_clock::now() > deadline || !pump(&left)) {
      ADD_FAILURE() << "mordavel-text took no input for " << kPatience.count() << " s";
      return;
    }
  }
}

void TextChild::closeInput() { closeFd(in_); }

bool TextChild::waitForOutput(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (result_.out.find(text) == std::string::npos) {
    if (out_ < 0 || std::chrono::steady_clock::now() > deadline || !pump(nullptr)) return false;
  }
  return true;
}

Finished TextChild::finish() {
  closeInput();
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (out_ >= 0 || err_ >= 0) {
    if (std::chrono::steady_clock::now() > deadline || !pump(nullptr)) break;
  }
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
    } else if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "mordavel-text did not end within " << kPatience.count()
                    << " s of its input closing; its output so far:\n"
                    << result_.out << "\nstderr:\n"
                    << result_.err;
      break;
    } else {
      usleep(10000);
    }
  }
  return result_;
}

std::map<std::string, std::string> homeEnvironment(const std::string& home) {
  return {{"HOME", home},
          {"XDG_STATE_HOME", home + "/.local/state"},
          {"XDG_CONFIG_HOME", home + "/.config"},
          {"XDG_DATA_HOME", home + "/.local/share"},
          {"XDG_CACHE_HOME", home + "/.cache"}};
}

Finished runText(const std::vector<std::string>& args, const std::string& input,
                 const ChildSetup& setup) {
  TextChild child(args, setup);
  child.send(input);
  return child.finish();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace mordavel::text_testing
