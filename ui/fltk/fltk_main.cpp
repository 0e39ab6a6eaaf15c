// Mordavel: start-up, then the event loop until the window is closed.
#include <FL/Fl.H>

#include <cstdio>
#include <cstring>

#include "app/chance.h"
#include "ui/fltk/fltk_game.h"

int main(int argc, char** argv) {
  bool freshGame = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--new") != 0) {
      std::fprintf(stderr, "mordavel: unknown option '%s'\nUsage: mordavel [--new]\n", argv[i]);
      return 2;
    }
    freshGame = true;
  }
  mordavel::Chance chance;
  mordavel::FltkGame game(chance);
  game.start(freshGame);
  Fl::run();
  return 0;
}
