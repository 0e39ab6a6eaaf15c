#include "ui/fltk/fltk_look.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "os/xdg_dirs.h"

extern char** environ;

namespace mordavel {

namespace {

// What a program writes on stdout, when it starts and ends within a
// moment (it is stopped otherwise): the window waits for it at start.
std::optional<std::string> output(char* const argv[]) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kPatience = std::chrono::milliseconds(700);
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, argv[0], &files, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&files);
  close(pipe[1]);
  std::string text;
  const auto until = Clock::now() + kPatience;
  bool ended = !started;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready{pipe[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[256];
    const ssize_t n = read(pipe[0], chunk, sizeof chunk);
    if (n > 0 && text.size() < 4096) text.append(chunk, static_cast<std::size_t>(n));
    ended = n <= 0;
  }
  close(pipe[0]);
  if (!started) return std::nullopt;
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace

bool desktopPrefersDark() {
  // The portal's answer: 0 no preference, 1 dark, 2 light.
  char* portal[] = {const_cast<char*>("gdbus"), const_cast<char*>("call"),
                    const_cast<char*>("--session"), const_cast<char*>("--timeout"),
                    const_cast<char*>("1"), const_cast<char*>("--dest"),
                    const_cast<char*>("org.freedesktop.portal.Desktop"),
                    const_cast<char*>("--object-path"),
                    const_cast<char*>("/org/freedesktop/portal/desktop"),
                    const_cast<char*>("--method"),
                    const_cast<char*>("org.freedesktop.portal.Settings.Read"),
                    const_cast<char*>("org.freedesktop.appearance"),
                    const_cast<char*>("color-scheme"), nullptr};
  // Asked only where there is a session bus to carry the question:
  // without one, gdbus would try to start a bus, and make a cache in the
  // home, for nothing.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool sessionBus =
      (bus && *bus) ||
      (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0);
  if (const auto told = sessionBus ? output(portal) : std::nullopt;
      told && told->find("uint32 ") != std::string::npos)
    return told->find("uint32 1") != std::string::npos;
  // GNOME's own settings, where it keeps them: asked of a home without
  // them, gsettings would make dconf's cache there for nothing.
  const std::string config = xdgBaseFolder("XDG_CONFIG_HOME", ".config");
  if (config.empty() || access((config + "/dconf/user").c_str(), F_OK) != 0) return false;
  char* settings[] = {const_cast<char*>("gsettings"), const_cast<char*>("get"),
                      const_cast<char*>("org.gnome.desktop.interface"),
                      const_cast<char*>("color-scheme"), nullptr};
  const auto told = output(settings);
  return told && told->find("prefer-dark") != std::string::npos;
}

void useLook(bool dark) {
  // The light look is FLTK's colour map as it was before any change.
  static std::array<unsigned, 256> light{};
  static bool saved = false;
  if (!saved) {
    for (unsigned i = 0; i < light.size(); ++i) light[i] = Fl::get_color(i);
    saved = true;
  }
  for (unsigned i = 0; i < light.size(); ++i) Fl::set_color(i, light[i]);
  if (dark) {
    // Light text on dark greys, and a light blue for the focus ring and
    // the selection: each at least 4.5:1 against what lies under it.
    Fl::background(0x2E, 0x2E, 0x2E);
    Fl::background2(0x1C, 0x1C, 0x1C);
    Fl::foreground(0xEC, 0xEC, 0xEC);
    Fl::set_color(FL_SELECTION_COLOR, 0x8C, 0xB8, 0xFF);
  }
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) w->redraw();
}

}  // namespace mordavel
