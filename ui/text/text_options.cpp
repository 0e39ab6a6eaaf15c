#include "ui/text/text_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace mordavel {

const char* const kTextHelp =
    "Usage: mordavel-text [--new] [--seed N] [--transcript FILE]\n"
    "       mordavel-text --scores\n"
    "       mordavel-text --help\n"
    "\n"
    "Mordavel in a terminal: the story goes to standard output as plain text,\n"
    "exactly as the game window tells it, and you play by typing one choice a\n"
    "line. It suits screen readers (Orca, speakup) and scripts.\n"
    "\n"
    "Whenever they change, the choices are listed on lines of their own under\n"
    "\"Choices:\", one a line:\n"
    "  1 to 8  the action buttons from the top, the same as the window's\n"
    "          number keys\n"
    "  i       Show Inventory\n"
    "  c       Consume\n"
    "  s       Show Stats\n"
    "  r       Restart Game (once a game is over)\n"
    "  h       Get Instructions: prints where the instructions document is\n"
    "  v       Visit the maker's web site: prints its address\n"
    "h and v also ask the desktop to open the document or the page when there\n"
    "is a desktop. Only the choices listed can be taken. An empty line or ?\n"
    "lists the choices again; q, or the end of the input, ends the program.\n"
    "\n"
    "The game in progress is kept after every move (in\n"
    "$XDG_STATE_HOME/mordavel, by default ~/.local/state/mordavel) and goes on\n"
    "at the next start, in the terminal or in the window; a line before the\n"
    "choices says so, and n then starts a new game instead. A game that ends\n"
    "is kept no more: its score goes into the record of finished games (in\n"
    "$XDG_DATA_HOME/mordavel, by default ~/.local/share/mordavel).\n"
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
    "\n"
    "Exit status: 0 after q or the end of the input; 1 when the transcript or\n"
    "standard output could not be written; 2 for bad arguments; 128+N when\n"
    "ended by signal N (the game is kept and the transcript written first).\n";

namespace {

namespace fs = std::filesystem;

const std::string kTryHelp = "Try 'mordavel-text --help'.\n";

std::string problem(const std::string& what) { return "mordavel-text: " + what + "\n" + kTryHelp; }

bool parseSeed(const std::string& text, std::uint32_t& seed) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  seed = static_cast<std::uint32_t>(value);
  return true;
}

// Refused at the start, so that nobody plays a long session into a file
// that can never be written.
std::string transcriptProblem(const std::string& file) {
  if (file.empty()) return "--transcript needs a file name";
  std::error_code ec;
  const fs::path path(file);
  if (fs::is_directory(path, ec))
    return "cannot write the transcript to '" + file + "': it is a folder";
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec))
    return "cannot write the transcript to '" + file + "': no folder '" + folder.string() + "'";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "cannot write the transcript to '" + file + "': " + std::strerror(errno);
  return "";
}

}  // namespace

std::string parseTextOptions(int argc, const char* const* argv, TextOptions& options) {
  bool transcriptGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--new" || arg == "--scores") {
      (arg == "--new" ? options.newGame : options.scores) = true;
      continue;
    }
    std::string name = arg, value;
    bool hasValue = false;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (name != "--seed" && name != "--transcript") {
      if (arg.rfind("-", 0) == 0) return problem("unknown option '" + arg + "'");
      return problem("unexpected argument '" + arg + "'");
    }
    if (!hasValue) {
      if (i + 1 >= argc) return problem(name + " needs a value");
      value = argv[++i];
    }
    if (name == "--seed") {
      std::uint32_t seed = 0;
      if (!parseSeed(value, seed))
        return problem("--seed needs a whole number from 0 to 4294967295, not '" + value + "'");
      options.seed = seed;
    } else {
      options.transcript = value;
      transcriptGiven = true;
    }
  }
  if (transcriptGiven && !options.help) {
    if (const std::string why = transcriptProblem(options.transcript); !why.empty())
      return problem(why);
  }
  return "";
}

}  // namespace mordavel
