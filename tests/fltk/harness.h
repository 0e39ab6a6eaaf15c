// The harness of the window tests: one Xvfb for the test process, the built
// game started in it, xdotool presses, the story read back through the
// clipboard, and screenshots of the window.
//
// Why a game could once not open the display ("Can't open display: :0",
// one run in five on a busy machine): an X server resets itself whenever
// its last client leaves, and a client that connects during that reset
// is dropped before its connection is set up. Every xdotool, xclip and
// import call here is a short client; while the game was starting, or
// just after the previous game had closed, the one leaving could be the
// last, and the game's own connection fell into the reset. Load (other
// servers starting and stopping beside) only made the reset slower. So
// our Xvfb never resets (-noreset), and the test process holds its own
// connection to it for its whole life, made only once the server has
// answered from the very process we started.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

#include "support/temp_dir.h"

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

// True once a running game has ended without being asked to close (and
// then reported as a failure, with its exit status and output).
inline bool aGameEndedUnasked();

// Waits for the condition; gives up at once when the game has ended on
// its own, since nothing awaited can come from it any more.
inline bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    if (aGameEndedUnasked()) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// A scratch folder, gone with the object.
using TempDir = mordavel::testing::TempDir;

// One Xvfb for the test process: the server picks a free display number
// itself and tells it through -displayfd (defined in harness.cpp). A test
// may start one more, of another colour depth, for itself: while it runs,
// games and tools go to it; the one before is back after its TearDown.
class XServer : public ::testing::Environment {
 public:
  explicit XServer(int depth = 24) : depth_(depth) {}
  void SetUp() override;
  void TearDown() override;

  static inline std::string display;

 private:
  int depth_;
  std::string before_;  // the display in use before this one
  pid_t pid_ = -1;
  void* connection_ = nullptr;  // our own Display, held while the server runs
  std::string log_;             // what Xvfb says, shown when it fails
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
                       const fs::path& workdir = MORDAVEL_SOURCE_DIR,
                       const fs::path& binary = MORDAVEL_BINARY) {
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
      char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
      execve(binary.c_str(), argv, envp.data());
      _exit(127);
    }
    if (pid_ < 0) {
      ADD_FAILURE() << "could not start the game: " << strerror(errno);
      return;
    }
    live().push_back(this);
    waitFor([this] {
      window = trimmed(run("xdotool search --name '^Mordavel, v1\\.0$' 2>/dev/null"));
      return !window.empty() && window.find('\n') == std::string::npos;
    });
    if (window.empty() || window.find('\n') != std::string::npos) {
      window.clear();
      if (!endedUnasked())
        ADD_FAILURE() << "no game window after " << kPatience.count() << " s: " << why();
      return;
    }
    // The first game has been shown once its prompt is there.
    waitFor([this] { return endsWith(story(), kPrompt); });
  }

  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  ~RunningGame() {
    if (pid_ > 0 && !ended()) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    auto& games = live();
    games.erase(std::remove(games.begin(), games.end(), this), games.end());
  }

  // Whether the game process has ended (it is reaped once, its status kept).
  bool ended() {
    if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  // How the game stands, for failure messages: running, or its exit status
  // or signal, and everything it wrote.
  std::string why() {
    std::string state = "the game is still running";
    if (ended()) {
      if (WIFEXITED(status_))
        state = "the game exited with status " + std::to_string(WEXITSTATUS(status_));
      else if (WIFSIGNALED(status_))
        state = "the game was killed by signal " + std::to_string(WTERMSIG(status_)) + " (" +
                strsignal(WTERMSIG(status_)) + ")";
    }
    const std::string said = output();
    return state + (said.empty() ? "; it wrote nothing" : "; its output:\n" + said);
  }

  // True when the game has ended without being asked to close; the first
  // time, the test fails with the reason.
  bool endedUnasked() {
    if (closing_ || !ended()) return false;
    if (!reported_) {
      reported_ = true;
      ADD_FAILURE() << "the game ended by itself: " << why();
    }
    return true;
  }
  static bool anyEndedUnasked() {
    for (RunningGame* game : live())
      if (game->endedUnasked()) return true;
    return false;
  }

  static bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }

  void click(int x, int y) {
    if (window.empty()) return;
    run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
  }
  void press(const Rect& button) { click(button.cx(), button.cy()); }

  // The whole story area, through the clipboard: a click into the area,
  // ctrl+a selects all and ctrl+c copies it. A marker on the clipboard
  // first makes sure the text read is the one just copied.
  std::string story() {
    if (window.empty() || endedUnasked()) return {};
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
    endedUnasked();
    closing_ = true;
    if (!ended() && !askToClose(XServer::display, window)) return -1;
    if (!waitFor([this] { return ended(); })) {
      ADD_FAILURE() << "the game did not end within " << kPatience.count()
                    << " s of the close: " << why();
      return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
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
  int status_ = 0;
  bool ended_ = false;
  bool closing_ = false;   // asked to close: its end is expected
  bool reported_ = false;  // its unasked end has failed the test once

  static std::vector<RunningGame*>& live() {
    static std::vector<RunningGame*> games;
    return games;
  }
};

inline bool aGameEndedUnasked() { return RunningGame::anyEndedUnasked(); }

}  // namespace mordavel::window_testing
