#include "fltk/harness.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace mordavel::window_testing {

namespace {

std::vector<RunningGame*>& live() {
  static std::vector<RunningGame*> games;
  return games;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The test program's own home, which the games (and their file chooser)
// inherit unless a test sets another: no test touches a player's.
const struct OwnHome {
  TempDir dir{"mordavel-fltk-home"};
  OwnHome() { setenv("HOME", dir.path().c_str(), 1); }
} ownHome;

// The folders a game keeps things in, each game its own (the cache, under
// the shared home, only saves work).
constexpr const char* kKeptFolders[] = {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

bool namesAKeptFolder(const char* entry) {
  for (const char* name : kKeptFolders)
    if (strncmp(entry, name, strlen(name)) == 0 && entry[strlen(name)] == '=') return true;
  return false;
}

}  // namespace

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  std::size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  pclose(pipe);
  return out;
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
    if (RunningGame::anyEndedUnasked()) return condition();
    pause();
  }
  return condition();
}

std::string copyAllAt(const std::string& window, int x, int y) {
  const std::string marker = "(clipboard not yet taken by the game)";
  run("printf '%s' '" + marker + "' | xclip -i -selection clipboard >/dev/null 2>&1");
  run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
      " click 1 key --clearmodifiers ctrl+a ctrl+c");
  for (int poll = 0; poll < 10; ++poll) {
    const std::string text = run("xclip -o -selection clipboard 2>/dev/null");
    if (!text.empty() && text != marker) return text;
    pause();
  }
  return {};
}

WindowManager::WindowManager() {
  const std::string home = home_.path().string();
  const std::string log = home + "/openbox.log";
  pid_ = fork();
  if (pid_ == 0) {
    setenv("HOME", home.c_str(), 1);
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
      unsetenv(xdg);
    setenv("DISPLAY", XServer::display.c_str(), 1);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execlp("openbox", "openbox", static_cast<char*>(nullptr));
    dprintf(STDERR_FILENO, "cannot run openbox: %s\n", strerror(errno));
    _exit(127);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "cannot start openbox: " << strerror(errno);
    return;
  }
  // An openbox that is missing or gives up ends the wait at once.
  int status = 0;
  bool ended = false;
  std::string answer;
  waitFor([&] {
    ended = ended || waitpid(pid_, &status, WNOHANG) == pid_;
    if (ended) return true;
    answer = run("wmctrl -m 2>&1");
    started_ = answer.find("Name: Openbox") != std::string::npos;
    return started_;
  });
  if (ended) {
    pid_ = -1;
    ADD_FAILURE() << "openbox ended before it answered ("
                  << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status)))
                  << "):\n"
                  << readFile(log);
  } else if (!started_) {
    ADD_FAILURE() << "openbox did not answer within " << kPatience.count()
                  << " s; wmctrl -m said: " << answer << "\nopenbox said:\n"
                  << readFile(log);
  }
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

RunningGame::RunningGame(const Setup& setup) {
  const fs::path bin = scratch_.path() / "bin";
  fs::create_directories(bin);
  openerLog_ = scratch_.path() / "opened.txt";
  std::string path;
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
    path = bin.string();  // an empty folder: no opener anywhere
  }

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "PATH=", 5) != 0 && strncmp(*e, "DISPLAY=", 8) != 0 &&
        (setup.home.empty() || strncmp(*e, "HOME=", 5) != 0) && !namesAKeptFolder(*e))
      env.push_back(*e);
  env.push_back("PATH=" + path);
  env.push_back("DISPLAY=" + XServer::display);
  if (!setup.home.empty()) env.push_back("HOME=" + setup.home.string());
  const std::string keptIn = (setup.kept.empty() ? scratch_.path() / "kept" : setup.kept).string();
  for (const char* folder : kKeptFolders) env.push_back(std::string(folder) + "=" + keptIn + "/" + folder);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {setup.binary.string()};
  args.insert(args.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  const std::string out = (scratch_.path() / "stdout.txt").string();
  const std::string err = (scratch_.path() / "stderr.txt").string();
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(setup.workdir.c_str()) != 0) _exit(126);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    execve(setup.binary.c_str(), argv.data(), envp.data());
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
  // The first game has been shown once its prompt is there; the first read
  // waits for the focus to show, so that it can put it back.
  waitFor([this] { return focusedButton(window).has_value(); });
  waitFor([this] { return endsWith(story(), kPrompt); });
}

RunningGame::~RunningGame() {
  if (pid_ > 0 && !ended()) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  auto& games = live();
  games.erase(std::remove(games.begin(), games.end(), this), games.end());
}

bool RunningGame::ended() {
  if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

std::string RunningGame::why() {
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

bool RunningGame::endedUnasked() {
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
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

void RunningGame::click(int x, int y) {
  if (window.empty()) return;
  run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
      " click 1");
}

void RunningGame::keys(const std::string& keys) {
  if (window.empty()) return;
  run("xdotool mousemove --window " + window + " 600 286 key --clearmodifiers " + keys);
}

std::string RunningGame::story() {
  if (window.empty() || endedUnasked()) return {};
  const std::optional<Rect> focus = focusedButton(window);
  // Keys sent before the window is ready are lost: copy again until the
  // clipboard answers.
  std::string text;
  waitFor([&] { return !(text = copyAllAt(window, kStory.x + 200, kStory.y + 300)).empty(); });
  // A click elsewhere in the area lets go of the selection again.
  click(kStory.x + 100, kStory.y + 580);
  if (focus && !focusedButton(window)) focusAgain(*focus);
  return text;
}

void RunningGame::focusAgain(const Rect& button) {
  // From the story area Tab goes to the first action button and Shift+Tab
  // to the last fixed one; the action buttons span the whole column.
  const std::string step = button.w == actionRow(0).w ? "Tab" : "shift+Tab";
  constexpr int kMostButtons = 16;
  for (int steps = 0; steps < kMostButtons; ++steps) {
    // The pointer is still over the story area, in the window.
    run("xdotool key " + step);
    const std::optional<Rect> now = focusedButton(window);
    if (now == button) return;
  }
  ADD_FAILURE() << "after reading the story, the focus could not be put back on the button "
                << button;
}

std::string RunningGame::readAfter(const std::function<void()>& act,
                                   const std::function<bool(const std::string&)>& done) {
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
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void RunningGame::releaseOpener() const { std::ofstream(scratch_.path() / "release").close(); }

std::string RunningGame::children() const {
  return run("ps --no-headers -o pid=,stat= --ppid " + std::to_string(pid_));
}

std::string RunningGame::output() const {
  return readFile(scratch_.path() / "stdout.txt") + readFile(scratch_.path() / "stderr.txt");
}

}  // namespace mordavel::window_testing
