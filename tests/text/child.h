// The built mordavel-text run for real as a child process, with pipes on
// its standard input, output and error.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace mordavel::text_testing {

using testing::Finished;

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

// The fresh home is made before the game starts and goes after it has ended.
struct OwnHome {
  testing::TempDir ownHome{"mordavel-text-home"};
};

// The game, started with these arguments; no test reaches the real desktop
// unless it asks to.
class TextChild : private OwnHome, public testing::Process {
 public:
  explicit TextChild(const std::vector<std::string>& args, const ChildSetup& setup = {});
};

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
