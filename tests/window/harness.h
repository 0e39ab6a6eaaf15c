// The harness of the window tests: one Xvfb for the test process, the built
// game started in it, xdotool presses, the story read back through the
// clipboard, and screenshots of the window.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mordavel::window_testing {

namespace fs = std::filesystem;

inline const std::string kPrompt = "WHAT DO YOU WANT TO DO? ";
inline const std::string kHallway =
    "  You stand in the castle's entrance hallway. It is dark and gloomy, the plaster "
    "crumbles from the walls and the air smells of decay. Suddenly you feel frightened. "
    "There is a door to the south, and through the windows to the north you glimpse a "
    "secret herb garden.\n";

// Client coordinates of the widgets of an 800 by 600 game window.
struct Rect {
  int x, y, w, h;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};
inline const Rect kVisit{404, 544, 192, 28};
inline const Rect kInstructions{596, 544, 192, 28};
inline const Rect kConsume{404, 514, 128, 28};
inline const Rect kStats{532, 514, 128, 28};
inline const Rect kInventory{660, 514, 128, 28};
inline const Rect kRestart{532, 484, 128, 28};
inline const Rect kPicture{404, 4, 384, 264};
inline const Rect kStory{4, 4, 396, 596};
inline Rect actionRow(int row) { return {404, 304 + 30 * row, 384, 28}; }

// Asks a window to close the way a window manager does (defined at the end,
// away from Xlib's macros).
bool askToClose(const std::string& display, const std::string& window);

// Waiting is bounded only so that a broken game fails instead of hanging.
constexpr auto kPatience = std::chrono::seconds(20);

inline std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  std::size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  pclose(pipe);
  return out;
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// A scratch folder, gone with the object.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/mordavel-window-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// One Xvfb for the test process: the server picks a free display number
// itself and tells it through -displayfd.
class XServer : public ::testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(fds[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  static inline std::string display;

 private:
  pid_t pid_ = -1;
};

inline const std::string& shotsDir() {
  static const std::string dir = [] {
    fs::create_directories(MORDAVEL_SHOTS_DIR);
    return std::string(MORDAVEL_SHOTS_DIR);
  }();
  return dir;
}

// A screenshot of the game window, kept as a PNG next to the build and read
// back as RGB for sampling in the window's own coordinates.
class Screenshot {
 public:
  Screenshot(const std::string& window, const std::string& name) {
    path_ = shotsDir() + "/" + name + ".png";
    run("import -window " + window + " '" + path_ + "'");
    const std::string size = run("identify -format '%w %h' '" + path_ + "'");
    std::istringstream(size) >> width_ >> height_;
    rgb_ = run("convert '" + path_ + "' -depth 8 rgb:-");
  }

  bool ok() const {
    return width_ > 0 && rgb_.size() == static_cast<std::size_t>(width_) * height_ * 3;
  }
  unsigned pixel(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return (static_cast<unsigned char>(rgb_[at]) << 16) |
           (static_cast<unsigned char>(rgb_[at + 1]) << 8) |
           static_cast<unsigned char>(rgb_[at + 2]);
  }
  // The window's plain background, beside the bottom button row.
  unsigned background() const { return pixel(796, 590); }
  bool plain(const Rect& r) const {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (pixel(x, y) != background()) return false;
    return true;
  }
  // A button is drawn with a raised frame on its very edges, and the rows
  // of buttons are apart, so the lines just above and below it are plain.
  bool buttonAt(const Rect& r) const {
    const int mid = r.cx();
    return pixel(mid, r.y) != background() && pixel(mid, r.y + r.h - 1) != background() &&
           pixel(r.x, r.cy()) != background() && pixel(r.x + r.w - 1, r.cy()) != background() &&
           pixel(mid, r.y - 1) == background() && pixel(mid, r.y + r.h) == background() &&
           !plain({r.x + 2, r.y + 2, r.w - 4, r.h - 4});
  }
  bool same(const Screenshot& other, const Rect& r) const {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (pixel(x, y) != other.pixel(x, y)) return false;
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int width_ = 0, height_ = 0;
  std::string rgb_;
};

// The built game, started by default in the source folder so that it finds
// its picture and its instructions document.
class RunningGame {
 public:
  enum class Opener { Fake, None };

  explicit RunningGame(Opener opener = Opener::Fake,
                       const fs::path& workdir = MORDAVEL_SOURCE_DIR) {
    const fs::path bin = scratch_.path() / "bin";
    fs::create_directories(bin);
    openerLog_ = scratch_.path() / "opened.txt";
    std::string path;
    if (opener == Opener::Fake) {
      std::ofstream script(bin / "xdg-open");
      script << "#!/bin/sh\n"
             << "{ printf 'call:'; printf ' [%s]' \"$@\"; printf '\\n'; } >> '"
             << openerLog_.string() << "'\n";
      script.close();
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
      path = bin.string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    } else {
      path = bin.string();  // an empty folder: no opener anywhere
    }

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "PATH=", 5) != 0 && strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    env.push_back("PATH=" + path);
    env.push_back("DISPLAY=" + XServer::display);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string out = (scratch_.path() / "stdout.txt").string();
    const std::string err = (scratch_.path() / "stderr.txt").string();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(workdir.c_str()) != 0) _exit(126);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      char* argv[] = {const_cast<char*>(MORDAVEL_BINARY), nullptr};
      execve(MORDAVEL_BINARY, argv, envp.data());
      _exit(127);
    }
    waitFor([this] {
      window = trimmed(run("xdotool search --name '^Mordavel, v1\\.0$' 2>/dev/null"));
      return !window.empty() && window.find('\n') == std::string::npos;
    });
    // The first game has been shown once its prompt is there.
    if (!window.empty()) waitFor([this] { return endsWith(story(), kPrompt); });
  }

  ~RunningGame() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  static bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }

  void click(int x, int y) {
    run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
  }
  void press(const Rect& button) { click(button.cx(), button.cy()); }

  // The whole story area, through the clipboard: a click into the area,
  // ctrl+a selects all and ctrl+c copies it. A marker on the clipboard
  // first makes sure the text read is the one just copied.
  std::string story() {
    const std::string marker = "(clipboard not yet taken by the game)";
    run("printf '%s' '" + marker + "' | xclip -i -selection clipboard >/dev/null 2>&1");
    std::string text;
    waitFor([&] {
      // Keys sent before the window is ready are lost: send them again
      // until the clipboard answers.
      click(kStory.x + 200, kStory.y + 300);
      run("xdotool key --clearmodifiers ctrl+a ctrl+c");
      for (int poll = 0; poll < 10; ++poll) {
        text = run("xclip -o -selection clipboard 2>/dev/null");
        if (!text.empty() && text != marker) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return false;
    });
    // A click elsewhere in the area lets go of the selection again.
    click(kStory.x + 100, kStory.y + 580);
    return text == marker ? std::string() : text;
  }

  // Presses a button and returns what it appended to the story, once the
  // story reads `before` followed by text for which `done` holds.
  std::string pressAndRead(const Rect& button,
                           const std::function<bool(const std::string&)>& done) {
    const std::string before = story();
    press(button);
    std::string added;
    waitFor([&] {
      const std::string now = story();
      if (now.size() <= before.size() || now.compare(0, before.size(), before) != 0) return false;
      added = now.substr(before.size());
      return done(added);
    });
    return added;
  }
  std::string pressAndRead(const Rect& button, const std::string& expected) {
    return pressAndRead(button, [&](const std::string& added) { return added == expected; });
  }

  // Asks the window to close the way a window manager does; returns the
  // game's exit status, or -1 when it did not end normally.
  int close() {
    if (!askToClose(XServer::display, window)) return -1;
    int status = 0;
    exited_ = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!exited_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string opened() const { return readFile(openerLog_); }
  // The game's child processes, one "pid state" a line.
  std::string children() const {
    return run("ps --no-headers -o pid=,stat= --ppid " + std::to_string(pid_));
  }
  std::string output() const {
    return readFile(scratch_.path() / "stdout.txt") + readFile(scratch_.path() / "stderr.txt");
  }

  std::string window;

 private:
  TempDir scratch_;  // the fake opener, its log and the game's output
  fs::path openerLog_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

}  // namespace mordavel::window_testing
