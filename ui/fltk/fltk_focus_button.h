// A push button that shows plainly when it has the keyboard focus: FLTK's
// own dotted outline is hard to see on a grey button.
#pragma once

#include <FL/Fl_Button.H>

namespace mordavel {

class FocusButton : public Fl_Button {
 public:
  FocusButton(int x, int y, int w, int h, const char* label = nullptr)
      : Fl_Button(x, y, w, h, label) {}

 protected:
  void draw() override;
};

}  // namespace mordavel
