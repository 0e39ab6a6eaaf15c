// Whole presses in the real game window: the FLTK platform and the game as
// main() builds them, the story filled through appendStory, and random
// buttons pressed through their own callbacks (never the two openers), each
// timed with the redraw that follows it (see press_timing.h).
//
//   bench_press
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <random>
#include <string>
#include <vector>

#include "app/chance.h"
#include "app/game.h"
#include "bench/press_timing.h"
#include "ui/fltk/fltk_platform.h"

namespace {

// The game's buttons a player can press now, the openers left out.
std::vector<Fl_Button*> pressable(Fl_Window& window) {
  std::vector<Fl_Button*> out;
  for (int i = 0; i < window.children(); ++i) {
    auto* button = dynamic_cast<Fl_Button*>(window.child(i));
    if (!button || !button->visible() || !button->callback() || !button->label()) continue;
    const std::string label = button->label();
    if (label.rfind("Visit", 0) == 0 || label == "Get Instructions") continue;
    out.push_back(button);
  }
  return out;
}

}  // namespace

int main() {
  mordavel::FltkPlatform platform;
  mordavel::Chance chance;
  mordavel::Game game(platform, chance);
  game.app.Init();
  Fl_Window* window = Fl::first_window();
  if (!window || !mordavel::bench::waitDrawn(*window)) return 1;

  std::mt19937 pick(7);
  Fl_Button* next = nullptr;
  mordavel::bench::timePresses({
      [&](const std::string& story) {
        platform.setStory("");
        platform.appendStory(story);
      },
      [&] {
        const std::vector<Fl_Button*> buttons = pressable(*window);
        next = buttons.empty() ? nullptr : buttons[pick() % buttons.size()];
      },
      [&] {
        if (next) next->do_callback();
      },
  });
  platform.endProgram();
  return 0;
}
