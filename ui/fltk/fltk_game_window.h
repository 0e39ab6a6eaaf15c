// The game window on FLTK as the player handles it: number keys, arrows,
// Tab, Enter and Space on the buttons, the focus kept on the next choice,
// the story's text size, a window that grows, and Ctrl+S for a transcript.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <map>
#include <vector>

#include "ui/fltk/fltk_notice.h"
#include "ui/platform.h"

class Fl_Button;
class Fl_Text_Display;

namespace mordavel {

class GameWindow : public Fl_Double_Window {
 public:
  using Buttons = std::map<WidgetId, Fl_Button*>;

  // The window keeps an eye on the platform's fixed and action buttons;
  // it opens at w by h and can grow from there, never shrink.
  GameWindow(int w, int h, const Buttons& fixed, const Buttons& actions);

  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;
  // Takes the notice along: the program ends once no window shows.
  void hide() override;

  // After every event the game has handled: a press keeps the focus on the
  // pressed button while it is still there; when the buttons on screen
  // change (a rebuild, a game over) the focus goes to the first action
  // button, or to the first fixed one when there is none, unless it stands
  // on a fixed button that is still there.
  void settleFocus(bool pressed, bool buttonsChanged);

 private:
  bool onKey();
  // The buttons a key can reach, in Tab order: the action buttons from the
  // top, then the fixed buttons that show, row by row.
  std::vector<Fl_Button*> reachable() const;
  std::vector<Fl_Button*> actionColumn() const;
  void press(Fl_Button* button);
  void moveFocus(const std::vector<Fl_Button*>& ring, int step);

  Fl_Text_Display* story() const;
  void zoom(int step);
  void saveTranscript();

  const Buttons& fixed_;
  const Buttons& actions_;
  int defaultTextSize_ = 0;  // the story's size before the first zoom
  bool saving_ = false;
  Notice notice_;  // a transcript that could not be saved
};

}  // namespace mordavel
