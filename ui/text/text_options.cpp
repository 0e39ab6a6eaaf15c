/*
 * Holds the help text and turns argv into TextOptions. readCommandLine does the general parsing,
 * and the results are copied into the options. When a transcript is asked for, its path is checked
 * here at the start, before any game is played. A failure returns a message in the form the header
 * promises, with nothing played.
 */
#include "ui/text/text_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "os/command_line.h"

namespace mordavel {

// The exit statuses listed here are the ones returned by main, TextLoop::run and finishInTerminal.
// A change on either side needs the other changed too.
const char* const kTextHelp =
    "Usage: mordavel-text [--new] [--seed N] [--transcript FILE]\n"
    "       mordavel-text --scores\n"
    "       mordavel-text --help\n"
    "       mordavel-text --version\n"
    "\n"
    "Mordavel in a terminal: the story goes to standard output as plain text,\n"
    "exactly as the game window tells it, and you play by typing one choice a\n"
    "line. It suits screen readers (Orca, speakup) and scripts. On a terminal\n"
    "the story is wrapped at words to the terminal's width; in a pipe and in a\n"
    "transcript its lines stay as the window has them.\n"
    "\n"
    "Whenever they change, the choices are listed under \"Choices:\": the action\n"
    "buttons one a line, then the fixed buttons that are shown in one short\n"
    "line (\"i inventory, c consume, s stats, h instructions, v web site, m map,\n"
    "q quit\"):\n"
    "  1 to 8  the action buttons from the top, the same as the window's\n"
    "          number keys; two with the same label are told apart by (1), (2)\n"
    "  i       Show Inventory\n"
    "  c       Consume\n"
    "  s       Show Stats\n"
    "  r       Restart Game (once a game is over)\n"
    "  h       Get Instructions: prints them as plain text, then where the\n"
    "          instructions document is\n"
    "  v       Visit the maker's web site: prints its address\n"
    "h and v also ask the desktop to open the document or the page when there\n"
    "is a desktop. Only the choices listed can be taken. An empty line or ?\n"
    "lists every choice on a line of its own, with the buttons' whole labels;\n"
    "m prints the map of the rooms entered so far, the room you are in first;\n"
    "q, or the end of the input, ends the program.\n"
    "\n"
    "The game in progress is kept after every move (in\n"
    "$XDG_STATE_HOME/mordavel, by default ~/.local/state/mordavel) and goes on\n"
    "at the next start, in the terminal or in the window; a line before the\n"
    "choices says so, and n then starts a new game instead. A game that ends\n"
    "goes into the record of finished games (in $XDG_DATA_HOME/mordavel, by\n"
    "default ~/.local/share/mordavel) and is kept as it ended until r\n"
    "restarts it.\n"
    "\n"
    "Options:\n"
    "  --new              start a new game; the kept one is kept aside as the\n"
    "                     backup once the new one is first kept\n"
    "  --seed N           start a new game whose dice depend only on N (0 to\n"
    "                     4294967295) and on what is typed: the same seed and\n"
    "                     the same input tell the same story, byte for byte.\n"
    "                     Without it every game is different, as in the window.\n"
    "  --transcript FILE  also write the whole session (story, choices and the\n"
    "                     lines typed) to FILE when the program ends; the file\n"
    "                     is written whole or not at all\n"
    "  --scores           print the record of finished games, best first, and exit\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "  --                 end of the options\n"
    "\n"
    "Exit status: 0 after q or the end of the input; 1 when the transcript or\n"
    "standard output could not be written; 2 for bad arguments; 3 when the game\n"
    "as it stood could not be kept (said on standard error); 128+N when ended\n"
    "by signal N (the game is kept and the transcript written first).\n";

namespace {

namespace fs = std::filesystem;

// Refused at the start, so that nobody plays a long session into a file
// that can never be written.
std::string transcriptProblem(const std::string& file) {
  if (file.empty()) return "--transcript needs a file name";
  std::error_code ec;
  const fs::path path(file);
  // With an error_code, a path that does not exist is simply not a folder. So a new file name goes
  // on to the folder check.
  if (fs::is_directory(path, ec))
    return "cannot write the transcript to '" + file + "': it is a folder";
  // A device or a FIFO is written as it stands: its folder need not be.
  const fs::file_status named = fs::status(path, ec);
  // A missing path has status not_found and is neither kind, so it also falls through to the
  // folder check.
  if (fs::is_character_file(named) || fs::is_fifo(named)) return "";
  // For example, "out.txt" is checked in ".", "logs/out.txt" in "logs" and "/out.txt" in "/".
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec))
    return "cannot write the transcript to '" + file + "': no folder '" + folder.string() + "'";
  // Creating a file needs both write and search permission on its folder. A failing access leaves
  // its reason in errno, and that reason becomes the message.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "cannot write the transcript to '" + file + "': " + std::strerror(errno);
  return "";
}

}  // namespace

std::string parseTextOptions(int argc, const char* const* argv, TextOptions& options) {
  CommandLine line;
  // --new and --scores go in as options without a value and --transcript as the one that takes a
  // value, matching how flags and values are read below.
  if (std::string error = readCommandLine("mordavel-text", argc, argv,
                                          {{"--new", "--scores"}, {"--transcript"}}, line);
      !error.empty())
    return error;
  options.help = line.help;
  options.version = line.version;
  // A flag counts as set if it appears at least once.
  options.newGame = line.flags.count("--new") > 0;
  options.scores = line.flags.count("--scores") > 0;
  options.seed = line.seed;
  const auto transcript = line.values.find("--transcript");
  // With --help or --version the transcript is not checked, so "--help --transcript /nowhere/x"
  // still prints the help. --scores does not skip the check.
  if (transcript != line.values.end() && !options.help && !options.version) {
    options.transcript = transcript->second;
    if (const std::string why = transcriptProblem(options.transcript); !why.empty())
      return "mordavel-text: " + why + "\nTry 'mordavel-text --help'.\n";
  }
  return "";
}

}  // namespace mordavel
