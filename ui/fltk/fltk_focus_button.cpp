#include "ui/fltk/fltk_focus_button.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace mordavel {

namespace {
constexpr int kRingWidth = 2;
}  // namespace

void FocusButton::draw() {
  Fl_Button::draw();
  if (Fl::focus() != this || !Fl::visible_focus() || !visible_focus()) return;
  // A solid ring in the selection colour, over the dotted outline, just
  // inside the frame.
  const int inset = Fl::box_dx(box()) + 1;
  fl_color(active_r() ? FL_SELECTION_COLOR : fl_inactive(FL_SELECTION_COLOR));
  for (int i = 0; i < kRingWidth; ++i)
    fl_rect(x() + inset + i, y() + inset + i, w() - 2 * (inset + i), h() - 2 * (inset + i));
}

}  // namespace mordavel
