// The yardstick: a bare FLTK 1.3 program with the game window's shape (an
// 800x600 window, the same wrapping text display at 4,4,396,596 with text
// size 10, one button and a 100 Hz timer) whose button appends the same
// text a press of the game about adds, the stock way.
//
//   bench_bare_window            runs until closed
//   bench_bare_window --presses  times its presses (see press_timing.h)
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <cstring>

#include "bench/press_timing.h"

namespace {

struct Bare {
  Fl_Text_Buffer buffer;
  Fl_Text_Display* text = nullptr;
  long ticks = 0;
};

void onTick(void* data) {
  ++static_cast<Bare*>(data)->ticks;
  Fl::repeat_timeout(0.01, onTick, data);
}

void onPress(Fl_Widget*, void* data) {
  auto* bare = static_cast<Bare*>(data);
  bare->buffer.append(mordavel::bench::kPressText.c_str());
  bare->text->insert_position(bare->buffer.length());
  bare->text->show_insert_position();
}

}  // namespace

int main(int argc, char** argv) {
  const bool timing = argc > 1 && std::strcmp(argv[1], "--presses") == 0;
  Bare bare;
  Fl_Double_Window window(0, 0, 800, 600, "bare window");
  bare.text = new Fl_Text_Display(4, 4, 396, 596);
  bare.text->buffer(&bare.buffer);
  bare.text->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  bare.text->textsize(10);
  auto* button = new Fl_Button(404, 544, 192, 28, "Press");
  button->callback(onPress, &bare);
  window.end();
  window.show();
  Fl::add_timeout(0.01, onTick, &bare);
  if (!timing) return Fl::run();

  if (!mordavel::bench::waitDrawn(window)) return 1;
  mordavel::bench::timePresses({
      [&](const std::string& story) {
        bare.buffer.text(story.c_str());
        bare.text->insert_position(0);
        bare.text->show_insert_position();
      },
      [] {},
      [&] { button->do_callback(); },
  });
  window.hide();
  return 0;
}
