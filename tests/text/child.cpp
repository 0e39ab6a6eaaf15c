/*
 * Builds the command that runs the built text game as a child, with a home and environment from
 * the test's setup, and offers whole-file reading and writing for tests.
 */
#include "text/child.h"

#include <fstream>
#include <sstream>

namespace mordavel::text_testing {

namespace {

testing::Command gameCommand(const std::vector<std::string>& args, const ChildSetup& setup,
                             const std::string& ownHome) {
  testing::Command command;
  command.args = {MORDAVEL_TEXT_BINARY};
  command.args.insert(command.args.end(), args.begin(), args.end());
  // Entries in setup.env are applied after the home variables, so they override them.
  command.env = testing::homeEnvironment(setup.home.empty() ? ownHome : setup.home);
  for (const auto& [name, value] : setup.env) command.env[name] = value;
  command.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  command.cwd = setup.cwd;
  command.closedStdin = setup.closedStdin;
  command.fileSizeLimit = setup.fileSizeLimit;
  command.terminalColumns = setup.terminalColumns;
  return command;
}

}  // namespace

// OwnHome is a base listed before Process, so its folder exists when gameCommand reads its path
// and is removed only after Process has ended the child.
TextChild::TextChild(const std::vector<std::string>& args, const ChildSetup& setup)
    : Process(gameCommand(args, setup, ownHome.path().string())) {}

Finished runText(const std::vector<std::string>& args, const std::string& input,
                 const ChildSetup& setup) {
  TextChild child(args, setup);
  child.send(input);
  // finish closes standard input first, so the game sees the end of the sent input.
  return child.finish();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  // The file is truncated first, so any earlier content is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace mordavel::text_testing
