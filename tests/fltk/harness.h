// The harness of the window tests: one Xvfb for the test process, the built
// game started in it, xdotool presses and keys, and the story read back
// through the clipboard. Screenshots and their pixel checks are in
// screenshot.h; the bodies in harness.cpp, what needs Xlib in
// harness_x11.cpp.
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

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fltk/screenshot.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace mordavel::window_testing {

namespace fs = std::filesystem;

inline const std::string kPrompt = "WHAT DO YOU WANT TO DO? ";
inline const std::string kHallway =
    "  You stand in the castle's entrance hallway. It is dark and gloomy, the plaster "
    "crumbles from the walls and the air smells of decay. Suddenly you feel frightened. "
    "There is a door to the south, and through the windows to the north you glimpse a "
    "secret herb garden.\n";

// Where the widgets of an 800 by 600 game window stand. Written out here
// rather than taken from ui/layout.h on purpose: the tests check the
// window against the settled layout, not against itself.
inline const Rect kVisit{404, 544, 192, 28};
inline const Rect kInstructions{596, 544, 192, 28};
inline const Rect kConsume{404, 514, 128, 28};
inline const Rect kStats{532, 514, 128, 28};
inline const Rect kInventory{660, 514, 128, 28};
inline const Rect kRestart{532, 484, 128, 28};
inline const Rect kPicture{404, 4, 384, 264};
inline const Rect kStory{4, 4, 396, 596};
inline Rect actionRow(int row) { return {404, 304 + 30 * row, 384, 28}; }

// Waiting is bounded only so that a broken game fails instead of hanging.
constexpr auto kPatience = std::chrono::seconds(20);

using Command = mordavel::testing::Command;
using Finished = mordavel::testing::Finished;
using Process = mordavel::testing::Process;

// Runs a program (no shell) and returns what it wrote on stdout. Its exit
// status is not looked at (xdotool search says 1 while there is no such
// window); one that hangs fails the test.
std::string run(const std::vector<std::string>& args);
std::string trimmed(std::string s);
std::string readFile(const fs::path& path);

// The one visible window with this title (a regular expression), or "".
std::string visibleWindow(const std::string& title);
// A window's place and size as xdotool tells them: X, Y, WIDTH, HEIGHT.
std::map<std::string, int> geometry(const std::string& window);

// Where a game started with GameSetup::keptIn(folder) keeps its game,
// settings and scores: an XDG folder of each kind under it.
std::map<std::string, std::string> keptEnvironment(const fs::path& folder);

// Waits for the condition; gives up at once when a running game has ended
// on its own, since nothing awaited can come from it any more.
bool waitFor(const std::function<bool()>& condition);

// A scratch folder, gone with the object.
using TempDir = mordavel::testing::TempDir;

// An Xvfb that picks a free display number itself and tells it through
// -displayfd. While it runs, games and tools go to it; the display in use
// before is back once it is gone. One runs for the whole test process; a
// test may start one more, of another colour depth or screen size, for
// itself.
class XServer {
 public:
  // Starts the server; when it cannot, the test fails and started() is false.
  explicit XServer(int depth = 24, const std::string& size = "1024x768");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool started() const { return started_; }

  static inline std::string display;

 private:
  void start(int depth, const std::string& size);

  std::string before_;  // the display in use before this one
  std::unique_ptr<Process> xvfb_;
  void* connection_ = nullptr;  // our own Display, held while the server runs
  bool started_ = false;
};

// Openbox on the display in use, with a home of its own, for what only a
// window manager does: placing windows, full screen, keeping a dialog over
// its window, closing. It goes with the object.
class WindowManager {
 public:
  // Starts it and waits until it answers; when it does not, the test fails
  // and started() is false.
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool started() const { return started_; }

 private:
  TempDir home_;
  std::unique_ptr<Process> openbox_;
  bool started_ = false;
};

// Asks a window to close the way a window manager does (with Xlib, in
// harness_x11.cpp, away from the rest because of Xlib's macros).
bool askToClose(const std::string& display, const std::string& window);

// Which button of a game window shows the keyboard focus, once the game
// has handled everything sent to it before and drawn the result: its place
// (right-hand buttons move with the right edge of a grown window), or
// nothing while no button has the focus.
std::optional<Rect> focusedButton(const std::string& window);

// Clicks at (x, y) into the text area of a window, selects all with ctrl+a
// and copies with ctrl+c: the text copied, or nothing when the window put
// nothing new on the clipboard within half a second (which never means an
// empty text). A marker put on the clipboard first tells the text just
// copied from an older one.
std::optional<std::string> copyAllAt(const std::string& window, int x, int y);

// Fake: an opener that notes what it was asked to open and succeeds;
// Failing: one that notes it, waits for RunningGame::releaseOpener() (20 s
// at most) and exits with status 3, as xdg-open does when no program is set
// up for the file; None: no opener at all.
enum class Opener { Fake, Failing, None };

// How a game is started; the setters chain.
struct GameSetup {
  Opener opener = Opener::Fake;
  fs::path workdir = MORDAVEL_SOURCE_DIR;
  fs::path binary = MORDAVEL_BINARY;
  std::vector<std::string> args;
  fs::path home;  // empty: the test program's own, a fresh one
  fs::path kept;  // where the XDG folders go; empty: a fresh folder

  GameSetup& withOpener(Opener kind) { opener = kind; return *this; }
  GameSetup& withoutOpener() { return withOpener(Opener::None); }
  GameSetup& in(const fs::path& folder) { workdir = folder; return *this; }
  GameSetup& program(const fs::path& path) { binary = path; return *this; }
  GameSetup& arguments(std::vector<std::string> given) { args = std::move(given); return *this; }
  GameSetup& homeAt(const fs::path& folder) { home = folder; return *this; }
  GameSetup& keptIn(const fs::path& folder) { kept = folder; return *this; }
};

// The built game, started by default in the source folder so that it finds
// its picture and its instructions document. It keeps its game, settings
// and scores in XDG folders of its own.
class RunningGame {
 public:
  using Opener = window_testing::Opener;
  using Setup = GameSetup;

  explicit RunningGame(const Setup& setup = Setup());
  ~RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  pid_t pid() const { return game_->pid(); }
  // Whether the game process has ended (it is reaped once, its status kept).
  bool ended();
  // How the game stands, for failure messages: running, or its exit status
  // or signal, and everything it wrote.
  std::string why();
  // True when the game has ended without being asked to close; the first
  // time, the test fails with the reason.
  bool endedUnasked();
  static bool anyEndedUnasked();

  static bool endsWith(const std::string& s, const std::string& end);

  void click(int x, int y);
  void press(const Rect& button) { click(button.cx(), button.cy()); }
  // Sends keys, xdotool's names apart by spaces. With no window manager the
  // keys go to the window under the pointer: it rests in the gap between
  // the picture and the buttons, where hovering changes nothing (and a
  // notice, near the picture's top, is not in the way).
  void keys(const std::string& keys);

  // The whole story area, through the clipboard; a story area that never
  // answers fails the test. Reading clicks into the
  // story area, which takes the keyboard focus: the focus is put back on
  // the button that had it, with Tab or Shift+Tab (unless the game has
  // moved it meanwhile, as it does when its buttons change at a tick).
  std::string story();

  // Does what `act` does and returns what it appended to the story, once
  // the story reads as before followed by text for which `done` holds;
  // when it never does, what was added by then (or the whole story, when
  // what was there before has changed).
  std::string readAfter(const std::function<void()>& act,
                        const std::function<bool(const std::string&)>& done);
  std::string pressAndRead(const Rect& button,
                           const std::function<bool(const std::string&)>& done) {
    return readAfter([&] { press(button); }, done);
  }
  std::string pressAndRead(const Rect& button, const std::string& expected) {
    return pressAndRead(button, [&](const std::string& added) { return added == expected; });
  }
  std::string keysAndRead(const std::string& keySeq, const std::string& expected) {
    return readAfter([&] { keys(keySeq); },
                     [&](const std::string& added) { return added == expected; });
  }

  // Asks the window to close the way a window manager does, or as `how`
  // does when given; returns the game's exit status, or -1 when it did not
  // end normally.
  int close(const std::function<void()>& how = {});

  // Lets a Failing opener go on to fail.
  void releaseOpener() const;

  // What the fake opener was asked to open, one "call: [argument]" a line.
  std::string opened() const { return readFile(openerLog_); }
  // The game's child processes, one "pid state" a line.
  std::string children() const;
  // What the game wrote, stdout then stderr.
  std::string output() const;

  std::string window;

 private:
  void focusAgain(const Rect& button);

  TempDir scratch_;  // the fake opener and its log
  fs::path openerLog_;
  std::unique_ptr<Process> game_;
  bool closing_ = false;   // asked to close: its end is expected
  bool reported_ = false;  // its unasked end has failed the test once
};

}  // namespace mordavel::window_testing
