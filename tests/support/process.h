// How a test starts a program: the games, the X tools, Xvfb, openbox. No
// shell, the environment given on top of the test's own, standard output and
// error captured, and a patience after which a child that has not ended
// fails the test with its arguments and what it wrote, instead of hanging
// the run.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mordavel::testing {

struct Command {
  Command(std::vector<std::string> programAndArguments = {})
      : args(std::move(programAndArguments)) {}

  // The program, then its arguments; a program named without a '/' is
  // looked for in PATH.
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // set on top of the test's own environment
  std::vector<std::string> unset;          // taken out of it
  std::string cwd;                         // empty: the test's own
  bool closedStdin = false;                // no standard input at all
  long fileSizeLimit = -1;                 // bytes a file may grow to; -1: no limit
  int terminalColumns = 0;                 // > 0: standard output is a terminal this wide
  std::chrono::seconds patience{60};       // for the end, for taking input, for output
};

// What a program wrote, and how it ended.
struct Finished {
  int status = -1;  // the exit status, or 128 + the signal; -1: not ended
  int signal = 0;   // the signal that ended it; 0: it exited
  std::string out, err;
  // "exit status 2" or "killed by signal 9 (Killed)", then its stderr: for
  // failure messages.
  std::string told() const;
};

// A running program. Its output is read all along (a child never waits on
// a full pipe, however long it runs); it is killed if still running when
// the object goes.
class Process {
 public:
  explicit Process(const Command& command);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // Writes all of text to its standard input.
  void send(const std::string& text);
  void closeInput();
  enum class Stream { Out, Err };
  // Waits until the stream holds text; fails with what it wrote when the
  // program ends first or the patience runs out.
  ::testing::AssertionResult waitForOutput(const std::string& text, Stream stream = Stream::Out);
  // Whether it has ended (it is reaped once, its status kept).
  bool ended();
  // What it has written so far, and its status once ended.
  Finished sofar();
  // Closes its input and waits for its end; past the patience it is
  // killed and the test fails with what it wrote.
  Finished finish();
  // Sends it the signal, then as finish().
  Finished stop(int signal = SIGTERM);

 private:
  int spawn(int in, int out, int err);  // 0, or why not as an errno
  void readOutput();                    // the reader thread
  void killNow();
  void reaped(int waitStatus);
  void notStarted(const std::string& why);
  std::string name() const;

  Command command_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  int wake_[2] = {-1, -1};  // tells the reader to take what is left and stop
  bool terminal_ = false;   // out_ is a pseudo-terminal's controller
  std::mutex mutex_;
  std::condition_variable changed_;
  Finished result_;
  bool reaped_ = false;
  std::thread reader_;
};

// Runs the program with this input to its end.
Finished run(const Command& command, const std::string& input = {});

// The environment of a program that keeps things in home: HOME, and the XDG
// folders of state, config, data and cache under it. Every game a test
// starts has a home of its own, so that no test meets a player's files.
std::map<std::string, std::string> homeEnvironment(const std::string& home);

}  // namespace mordavel::testing
