/*
 * Helpers that drive the game and a window manager on the test X display through outside tools:
 * xdotool to find windows, move the pointer, click and type; xclip for the clipboard; wmctrl to
 * check that openbox answers. Each RunningGame starts the game binary as a child process with its
 * own PATH, kept folders and DISPLAY, adds itself to a process-wide list, and waits for its
 * window, a focused button and the prompt. waitFor polls a condition every 50 ms until kPatience
 * runs out, but stops early once any listed game has ended unasked, so a crashed game fails at
 * once. Reading the story selects and copies the whole story area, then clicks elsewhere and puts
 * back the focus the copy took.
 */
#include "fltk/harness.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace mordavel::window_testing {

namespace {

// The games alive now: each constructor adds itself and each destructor removes itself, so
// anyEndedUnasked can check all of them from inside waitFor.
std::vector<RunningGame*>& live() {
  static std::vector<RunningGame*> games;
  return games;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The test program's own home, which the games (and their file chooser)
// inherit unless a test sets another: no test touches a player's.
const struct OwnHome {
  // Built during static initialisation, before any test runs, so every process started later
  // inherits this HOME; setenv's last argument 1 replaces a HOME already set.
  TempDir dir{"mordavel-fltk-home"};
  OwnHome() { setenv("HOME", dir.path().c_str(), 1); }
} ownHome;

Command command(const std::vector<std::string>& args) {
  Command c(args);
  // Every helper command gets the same kPatience as its time limit.
  c.patience = kPatience;
  return c;
}

// xdotool's key names, apart by spaces, as arguments.
std::vector<std::string> words(const std::string& text) {
  // Splits on whitespace, so "ctrl+a Return" becomes two arguments.
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

}  // namespace

std::string run(const std::vector<std::string>& args) {
  // Only standard output comes back; error output and exit status are dropped.
  return mordavel::testing::run(command(args)).out;
}

std::string visibleWindow(const std::string& title) {
  // Anchored with ^ and $ for an exact title; xdotool prints one id per line, so several matches
  // leave several lines after trimming.
  return trimmed(run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}));
}

std::map<std::string, int> geometry(const std::string& window) {
  // Lines such as "WIDTH=800" become name and number; lines without '=' are skipped, and atoi
  // turns a non-numeric value into 0.
  std::map<std::string, int> g;
  std::istringstream lines(run({"xdotool", "getwindowgeometry", "--shell", window}));
  for (std::string line; std::getline(lines, line);)
    if (const auto eq = line.find('='); eq != std::string::npos)
      g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  return g;
}

// The folders a game keeps things in, each game its own (the cache, under
// the shared home, only saves work).
std::map<std::string, std::string> keptEnvironment(const fs::path& folder) {
  std::map<std::string, std::string> env;
  // Each variable points at a folder named after it under the given folder, e.g.
  // folder/XDG_STATE_HOME.
  for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    env[name] = (folder / name).string();
  return env;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    // Once a game has died, the wait ends at once after one last look at the condition, not after
    // the rest of kPatience.
    if (RunningGame::anyEndedUnasked()) return condition();
    pause();
  }
  // One last check after the deadline, so a condition that came true during the final pause still
  // counts.
  return condition();
}

std::optional<std::string> copyAllAt(const std::string& window, int x, int y) {
  // The clipboard is first filled with this marker, so earlier clipboard content cannot pass for a
  // fresh copy: only text that is neither empty nor the marker counts.
  const std::string marker = "(clipboard not yet taken by the game)";
  mordavel::testing::run(command({"xclip", "-i", "-selection", "clipboard"}), marker);
  run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
       "1", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
  // Ten polls 50 ms apart, about half a second; nullopt then lets the caller try the whole copy
  // again.
  for (int poll = 0; poll < 10; ++poll) {
    const std::string text = run({"xclip", "-o", "-selection", "clipboard"});
    if (!text.empty() && text != marker) return text;
    pause();
  }
  return std::nullopt;
}

WindowManager::WindowManager() {
  Command openbox = command({"openbox"});
  openbox.env = {{"HOME", home_.path().string()}, {"DISPLAY", XServer::display}};
  // With the XDG variables unset, openbox falls back to its own home for its configuration rather
  // than the test's folders.
  openbox.unset = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
  openbox_ = std::make_unique<Process>(openbox);
  // An openbox that is missing or gives up ends the wait at once.
  std::string answer;
  // Ending openbox also ends the wait; started_ then stays false and the failures below tell the
  // two cases apart.
  waitFor([&] {
    if (openbox_->ended()) return true;
    const Finished asked = mordavel::testing::run(command({"wmctrl", "-m"}));
    answer = asked.out + asked.err;
    started_ = answer.find("Name: Openbox") != std::string::npos;
    return started_;
  });
  if (started_) return;
  const bool ended = openbox_->ended();
  const Finished said = openbox_->sofar();
  if (ended)
    ADD_FAILURE() << "openbox ended before it answered: " << said.told() << said.out;
  else
    ADD_FAILURE() << "openbox did not answer within " << kPatience.count()
                  << " s; wmctrl -m said: " << answer << "\nopenbox said:\n"
                  << said.out << said.err;
}

WindowManager::~WindowManager() {
  if (openbox_) openbox_->stop(SIGTERM);
}

RunningGame::RunningGame(const Setup& setup) {
  const fs::path bin = scratch_.path() / "bin";
  fs::create_directories(bin);
  openerLog_ = scratch_.path() / "opened.txt";
  std::string path;
  // With an opener, a shell script named xdg-open comes first on PATH and appends each call's
  // arguments, bracketed, to opened.txt; the Failing kind then waits up to 400 times 0.05 s for
  // the release file before exiting with status 3.
  if (setup.opener != Opener::None) {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\n"
           << "{ printf 'call:'; printf ' [%s]' \"$@\"; printf '\\n'; } >> '"
           << openerLog_.string() << "'\n"
           << (setup.opener == Opener::Failing
                   ? "i=0\nwhile [ ! -e '" + (scratch_.path() / "release").string() +
                         "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\nexit 3\n"
                   : "");
    script.close();
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    path = bin.string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  } else {
    // PATH holds only the empty bin folder, so no program on PATH can be found, xdg-open included.
    path = bin.string();  // an empty folder: no opener anywhere
  }

  Command game = command({setup.binary.string()});
  game.args.insert(game.args.end(), setup.args.begin(), setup.args.end());
  game.cwd = setup.workdir.string();
  // Without a chosen folder, kept data goes under this game's own scratch folder, so games share
  // no state.
  game.env = keptEnvironment(setup.kept.empty() ? scratch_.path() / "kept" : setup.kept);
  game.env["PATH"] = path;
  game.env["DISPLAY"] = XServer::display;
  if (!setup.home.empty()) game.env["HOME"] = setup.home.string();
  game_ = std::make_unique<Process>(game);
  // Listed before the first wait, so a game that dies while starting ends these waits early.
  live().push_back(this);
  waitFor([this] {
    window = trimmed(run({"xdotool", "search", "--name", "^Mordavel, v1\\.0$"}));
    // Exactly one id is wanted: several lines mean several matching windows, and the wait goes on.
    return !window.empty() && window.find('\n') == std::string::npos;
  });
  if (window.empty() || window.find('\n') != std::string::npos) {
    window.clear();
    // A game that already died has been reported by endedUnasked; no second failure is added.
    if (!endedUnasked())
      ADD_FAILURE() << "no game window after " << kPatience.count() << " s: " << why();
    return;
  }
  // The first game has been shown once its prompt is there; the first read
  // waits for the focus to show, so that it can put it back.
  waitFor([this] { return focusedButton(window).has_value(); });
  waitFor([this] { return endsWith(story(), kPrompt); });
}

RunningGame::~RunningGame() {
  if (!ended()) game_->stop(SIGTERM);
  auto& games = live();
  games.erase(std::remove(games.begin(), games.end(), this), games.end());
}

bool RunningGame::ended() { return game_->ended(); }

std::string RunningGame::why() {
  std::string state = "the game is still running";
  if (ended()) {
    const Finished f = game_->sofar();
    state = f.signal != 0 ? "the game was killed by signal " + std::to_string(f.signal) + " (" +
                                strsignal(f.signal) + ")"
                          : "the game exited with status " + std::to_string(f.status);
  }
  const std::string said = output();
  return state + (said.empty() ? "; it wrote nothing" : "; its output:\n" + said);
}

bool RunningGame::endedUnasked() {
  // A game being closed or still running does not count; the failure is added only on the first
  // call, later calls just return true.
  if (closing_ || !ended()) return false;
  if (!reported_) {
    reported_ = true;
    ADD_FAILURE() << "the game ended by itself: " << why();
  }
  return true;
}

bool RunningGame::anyEndedUnasked() {
  for (RunningGame* game : live())
    if (game->endedUnasked()) return true;
  return false;
}

bool RunningGame::endsWith(const std::string& s, const std::string& end) {
  // For example, ("abc", "bc") gives true; an ending longer than s gives false before compare
  // could go out of range.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

void RunningGame::click(int x, int y) {
  if (window.empty()) return;
  run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
       "1"});
}

void RunningGame::keys(const std::string& keys) {
  if (window.empty()) return;
  std::vector<std::string> args = {"xdotool", "mousemove", "--window", window, "600", "286",
                                   "key", "--clearmodifiers"};
  // The keys string becomes separate xdotool key names after the pointer move and
  // --clearmodifiers.
  for (const std::string& key : words(keys)) args.push_back(key);
  run(args);
}

std::string RunningGame::story() {
  if (window.empty() || endedUnasked()) return {};
  // Remembered before copying, because the click into the story area takes the focus off the
  // button.
  const std::optional<Rect> focus = focusedButton(window);
  // Keys sent before the window is ready are lost: copy again until the
  // clipboard answers.
  std::optional<std::string> text;
  // copyAllAt is retried until it gives text or the wait ends.
  waitFor([&] { return (text = copyAllAt(window, kStory.x + 200, kStory.y + 300)).has_value(); });
  if (!text && !endedUnasked()) {
    ADD_FAILURE() << "the story area put nothing on the clipboard within " << kPatience.count()
                  << " s";
  }
  // A click elsewhere in the area lets go of the selection again.
  click(kStory.x + 100, kStory.y + 580);
  if (focus && !focusedButton(window)) focusAgain(*focus);
  return text.value_or("");
}

void RunningGame::focusAgain(const Rect& button) {
  // From the story area Tab goes to the first action button and Shift+Tab
  // to the last fixed one; the action buttons span the whole column.
  const std::string step = button.w == actionRow(0).w ? "Tab" : "shift+Tab";
  constexpr int kMostButtons = 16;
  for (int steps = 0; steps < kMostButtons; ++steps) {
    // The pointer is still over the story area, in the window.
    run({"xdotool", "key", step});
    const std::optional<Rect> now = focusedButton(window);
    if (now == button) return;
  }
  ADD_FAILURE() << "after reading the story, the focus could not be put back on the button "
                << button;
}

std::string RunningGame::readAfter(const std::function<void()>& act,
                                   const std::function<bool(const std::string&)>& done) {
  // Only the text added after act is returned; while the earlier story is not a prefix of the new
  // one, the wait goes on, and on timeout the whole new story is returned.
  const std::string before = story();
  act();
  std::string added;
  waitFor([&] {
    const std::string now = story();
    const bool kept = now.compare(0, before.size(), before) == 0;
    added = kept ? now.substr(before.size()) : now;
    return kept && done(added);
  });
  return added;
}

int RunningGame::close(const std::function<void()>& how) {
  // Called before closing_ is set, so a game that already died unasked is still reported.
  endedUnasked();
  closing_ = true;
  if (!ended()) {
    if (how)
      how();
    else if (!askToClose(XServer::display, window))
      return -1;
  }
  if (!waitFor([this] { return ended(); })) {
    ADD_FAILURE() << "the game did not end within " << kPatience.count()
                  << " s of the close: " << why();
    return -1;
  }
  const Finished f = game_->sofar();
  // The exit status on a normal exit; -1 for a signal, as for a failed close request or a timeout.
  return f.signal == 0 ? f.status : -1;
}

// Creating the release file ends the Failing opener's wait loop.
void RunningGame::releaseOpener() const { std::ofstream(scratch_.path() / "release").close(); }

std::string RunningGame::children() const {
  // The game's direct children, each with its process state.
  return run({"ps", "--no-headers", "-o", "pid=,stat=", "--ppid", std::to_string(pid())});
}

std::string RunningGame::output() const {
  const Finished f = game_->sofar();
  return f.out + f.err;
}

}  // namespace mordavel::window_testing
