// The command line both programs read: the seed (read whole, 0 to 2^32-1),
// help and version, a program's own flags and options with a value (the
// terminal's here), "--" ending the options, and every mistake named with a
// pointer to the help.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "os/command_line.h"

namespace mordavel {
namespace {

// Builds a real argv with the program's name first, as main would receive it, and names the
// program's own options: "--new" and "--scores" are flags, and "--transcript" takes a value. The
// result is the error text, which is empty when the line reads well.
std::string read(std::vector<std::string> args, CommandLine& line) {
  args.insert(args.begin(), "mordavel-text");
  std::vector<const char*> argv;
  // The pointers lead into the strings of `args`, which lives until readCommandLine returns.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return readCommandLine("mordavel-text", static_cast<int>(argv.size()), argv.data(),
                         {{"--new", "--scores"}, {"--transcript"}}, line);
}

TEST(CommandLine, ReadsTheSeedHelpVersionAndTheProgramsOwnOptions) {
  struct Case {
    std::vector<std::string> args;
    bool help, version;
    std::optional<std::uint32_t> seed;
    std::string transcript;
    // Defaults to empty, so only the row that passes flags names any.
    std::set<std::string> flags = {};
  };
  // Rows worth noting: "007" reads as 7, a repeated --seed keeps the last value, and
  // "--transcript=--seed" takes everything after '=' as the value even when it looks like an
  // option.
  const Case cases[] = {
      {{}, false, false, std::nullopt, ""},
      {{"--seed", "42"}, false, false, 42u, ""},
      {{"--seed=0"}, false, false, 0u, ""},
      {{"--seed", "4294967295"}, false, false, 4294967295u, ""},
      {{"--seed", "007"}, false, false, 7u, ""},
      {{"--seed", "1", "--seed", "2"}, false, false, 2u, ""},  // the last one counts
      {{"-h"}, true, false, std::nullopt, ""},
      {{"--version", "--help"}, true, true, std::nullopt, ""},
      {{"--transcript", "t.txt", "--seed", "5"}, false, false, 5u, "t.txt"},
      {{"--transcript=--seed"}, false, false, std::nullopt, "--seed"},
      {{"--transcript", "-"}, false, false, std::nullopt, "-"},
      {{"--seed", "3", "--"}, false, false, 3u, ""},
      {{"--new", "--seed", "9", "--scores"}, false, false, 9u, "", {"--new", "--scores"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandLine line;
    EXPECT_EQ(read(c.args, line), "");
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.seed, c.seed);
    // count is checked first so an absent --transcript compares as "" and is not inserted into the
    // map.
    EXPECT_EQ(line.values.count("--transcript") ? line.values["--transcript"] : "", c.transcript);
    EXPECT_EQ(line.flags, c.flags);
  }
}

TEST(CommandLine, NamesWhatIsWrongAndPointsToTheHelp) {
  const std::string notANumber = "--seed needs a whole number from 0 to 4294967295, not '";
  // Each row pairs the arguments with the mistake alone. For example, {"--seed", "x"} must give
  // "mordavel-text: " + notANumber + "x'", then "\nTry 'mordavel-text --help'.\n".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "x"}, notANumber + "x'"},
      {{"--seed", "-1"}, notANumber + "-1'"},
      {{"--seed", "+1"}, notANumber + "+1'"},
      {{"--seed", " 1"}, notANumber + " 1'"},
      {{"--seed", "1x"}, notANumber + "1x'"},
      {{"--seed", "0x10"}, notANumber + "0x10'"},
      {{"--seed", "4294967296"}, notANumber + "4294967296'"},
      {{"--seed", "99999999999999999999999"}, notANumber + "99999999999999999999999'"},
      {{"--seed="}, notANumber + "'"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-"}, "unknown option '-'"},
      {{"--help=yes"}, "unknown option '--help=yes'"},
      {{"play"}, "unexpected argument 'play'"},
      // After "--" nothing is an option any more.
      {{"--", "--seed", "5"}, "unexpected argument '--seed'"},
      {{"--", "--"}, "unexpected argument '--'"},
      {{"--transcript"}, "--transcript needs a value"},
      {{"--new=yes"}, "unknown option '--new=yes'"},
  };
  for (const auto& [args, what] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    CommandLine line;
    // Every error has the same frame: the program's name, the mistake, and then a line pointing to
    // --help.
    EXPECT_EQ(read(args, line), "mordavel-text: " + what + "\nTry 'mordavel-text --help'.\n");
  }
}

TEST(CommandLine, TheVersionLineNamesTheProgram) {
  EXPECT_EQ(versionLine("mordavel"), "mordavel 1.0.0\n");
}

}  // namespace
}  // namespace mordavel
