// The built mordavel-text run for real as a child process, with pipes on
// its standard input, output and error.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mordavel::text_testing {

struct Finished {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

struct ChildSetup {
  std::string cwd;  // empty: the test's own
  // The home the game keeps its game, settings and scores in (HOME, and
  // the XDG folders under it); empty: a fresh one of the child's own, so no
  // test ever meets a player's kept game.
  std::string home;
  std::map<std::string, std::string> env;  // set on top of ours and the home's
  bool closedStdin = false;                // no standard input at all
  long fileSizeLimit = -1;                 // bytes a file may grow to; -1: no limit
  int terminalColumns = 0;                 // > 0: standard output is a terminal this wide
};

class TextChild {
 public:
  explicit TextChild(const std::vector<std::string>& args, const ChildSetup& setup = {});
  ~TextChild();
  TextChild(const TextChild&) = delete;
  TextChild& operator=(const TextChild&) = delete;

  pid_t pid() const { return pid_; }
  // Writes all of text to the game's input, reading its output meanwhile.
  void send(const std::string& text);
  void closeInput();
  // Reads output until it holds text; false if the game ended or the
  // patience ran out first.
  bool waitForOutput(const std::string& text);
  // Closes the input, reads everything and waits for the end.
  Finished finish();

 private:
  // One round of reading (and writing what is left of toSend); false when
  // the patience is gone.
  bool pump(std::string* toSend);

  testing::TempDir ownHome_{"mordavel-text-home"};
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  Finished result_;
};

// The environment of a game kept in home: HOME and the XDG folders of state,
// config, data and cache under it.
std::map<std::string, std::string> homeEnvironment(const std::string& home);

// Runs the game with this input to its end.
Finished runText(const std::vector<std::string>& args, const std::string& input,
                 const ChildSetup& setup = {});

// A scratch folder, removed with the object.
class ScratchDir {
 public:
  const std::string& path() const { return path_; }

 private:
  testing::TempDir dir_{"mordavel-text"};
  std::string path_ = dir_.path().string();
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

}  // namespace mordavel::text_testing
