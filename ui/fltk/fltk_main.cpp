// Mordavel: the command line, start-up, then the event loop until the
// window is closed.
#include <FL/Fl.H>

#include <cstdio>
#include <string>

#include "app/chance.h"
#include "os/command_line.h"
#include "ui/fltk/fltk_game.h"
#include "ui/fltk/fltk_keys.h"
#include "ui/fltk/fltk_platform.h"

namespace {

// The help ends on the keys' heading: main appends kWindowKeys after it, so `--help` lists the
// same keys as F1 without opening a window.
const char* const kHelp =
    "Usage: mordavel [--new] [--seed N]\n"
    "       mordavel --help\n"
    "       mordavel --version\n"
    "\n"
    "Mordavel, a text adventure in an abandoned castle, in a window of its own.\n"
    "Press the buttons or their keys. The game in progress is kept and goes on\n"
    "at the next start.\n"
    "\n"
    "Options:\n"
    "  --new         start a new game; the kept one is kept aside as the backup\n"
    "  --seed N      start a new game whose dice depend only on N (0 to\n"
    "                4294967295) and on the buttons pressed: the same seed and\n"
    "                the same presses tell the same story, as mordavel-text\n"
    "                --seed N does. Without it every game is different.\n"
    "  -h, --help    print this help and exit\n"
    "      --version print the version and exit\n"
    "  --            end of the options\n"
    "\n"
    "Exit status: 0 when the window is closed; 2 for bad arguments; 3 when the\n"
    "game as it stood could not be kept (said on standard error); 4 when there\n"
    "is no X display to open the window on.\n"
    "\n"
    "Keys in the window (F1 lists them there too):\n";

}  // namespace

int main(int argc, char** argv) {
  mordavel::CommandLine line;
  // readCommandLine returns an empty string when the arguments were read; any other string is the
  // message, printed as it stands before exiting with status 2.
  if (const std::string error =
          mordavel::readCommandLine("mordavel", argc, argv, {{"--new"}, {}}, line);
      !error.empty()) {
    std::fputs(error.c_str(), stderr);
    return 2;
  }
  // Help and version are answered before any display is opened, so they work where no X display is
  // available.
  if (line.help || line.version) {
    // C streams: the C++ ones would cost every start their set-up.
    const std::string text =
        line.help ? std::string(kHelp) + mordavel::kWindowKeys : mordavel::versionLine("mordavel");
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  // An empty answer means the display opened; otherwise the message goes to standard error and the
  // program exits with kNoDisplayStatus.
  if (const std::string noDisplay = mordavel::openDisplay(); !noDisplay.empty()) {
    std::fprintf(stderr, "%s\n", noDisplay.c_str());
    return mordavel::kNoDisplayStatus;
  }
  // chance is declared before game, so it is destroyed after it.
  mordavel::Chance chance;
  mordavel::FltkGame game(chance);
  game.start(line.flags.count("--new") > 0, line.seed);
  // The loop returns once no window shows, and then the game's finish gives the exit status.
  Fl::run();
  return game.finish();
}
