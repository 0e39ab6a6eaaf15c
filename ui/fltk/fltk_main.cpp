// Mordavel: start-up, then the event loop until the window is closed.
#include <FL/Fl.H>

#include "app/chance.h"
#include "ui/fltk/fltk_game.h"

int main() {
  mordavel::Chance chance;
  mordavel::FltkGame game(chance);
  game.newGame();
  Fl::run();
  return 0;
}
