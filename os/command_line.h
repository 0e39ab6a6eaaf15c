// The command line both programs read: -h/--help, --version, --seed N, and
// the options one program adds (--new, --scores and --transcript FILE for
// the terminal); "--" ends the options.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mordavel {

struct CommandLine {
  bool help = false;
  bool version = false;
  // The clock's start when the game is to be played again.
  std::optional<std::uint32_t> seed;
  // The program's own options that were given: flags ("--new") and those
  // with a value ("--transcript"), by name.
  std::set<std::string> flags;
  std::map<std::string, std::string> values;
};

// The options a program takes besides the common ones.
struct OwnOptions {
  std::vector<std::string> flags;
  std::vector<std::string> withValue;  // each "--name VALUE" or "--name=VALUE"
};

// Reads argv for the program called `program`, which also takes `own`.
// Returns "", or what is wrong followed by "Try 'PROGRAM --help'." (lines
// ending in a newline).
std::string readCommandLine(const std::string& program, int argc, const char* const* argv,
                            const OwnOptions& own, CommandLine& line);

// "PROGRAM 1.0.0\n", for --version.
std::string versionLine(const std::string& program);

}  // namespace mordavel
