// The game window on FLTK, which owns every widget on it: the story area,
// the picture panel, the fixed and action buttons, the notice and the
// question. And the window as the player handles it: number keys and the
// fixed buttons' letters, arrows, Tab, Enter and Space on the buttons, the
// focus kept on the next choice, the story's text size, a window that
// grows or fills the screen, Ctrl+D for the dark look or the light, Ctrl+S for a transcript, Ctrl+N for a new game,
// Ctrl+Q to leave and F1 for the keys. The keys and the focus are in
// fltk_window_keys.cpp, the rest in fltk_game_window.cpp.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "castle/castle_map.h"
#include "ui/fltk/fltk_notice.h"
#include "ui/fltk/fltk_question.h"
#include "ui/platform.h"

class Fl_Button;
class Fl_Widget;

namespace mordavel {

class PicturePanel;
class StoryView;

// The question's title, by which a desktop (or a test) can find it.
inline constexpr const char* kNewGameTitle = "Mordavel: new game";

class GameWindow : public Fl_Double_Window {
 public:
  struct Hooks {
    std::function<void(WidgetId)> press;  // a button, clicked or by key
    std::function<void()> close;          // the window's close, or Ctrl+Q
    std::function<void()> newGame;        // Ctrl+N, once the player agreed
    std::function<void()> showScores;     // Ctrl+R
    std::function<void()> changed;        // the text size, or the window's size or place
    std::function<CastleMap()> map;       // the map of the game as it stands
    std::function<void()> toggleLook;     // Ctrl+D: light or dark
    // Before a key picks its button: the game catches up with the tick
    // owed to the last press, which may change the buttons.
    std::function<void()> giveOwedTick;
  };

  // Opens at 800 by 600 wherever the desktop puts it, and can grow from
  // there, never shrink. "Restart Game" starts hidden.
  GameWindow(const std::string& title, const std::string& visitLabel, Hooks hooks);
  ~GameWindow() override;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;
  // Takes the notice and the question along: the program ends once no
  // window shows.
  void hide() override;

  StoryView& story() { return *story_; }
  PicturePanel& picture() { return *picture_; }
  // A short notice over the picture, replacing the one showing.
  void tell(const std::string& text, Notice::Action action = {});
  void closeNotice() { notice_.close(); }
  // The instructions' text, to read and scroll, in a notice of its own
  // that stays until closed.
  void showInstructions(const std::string& text);

  // The story's text size, as a step of Ctrl+plus from its size at start.
  int zoomStep() const { return zoomStep_; }
  void setZoomStep(int step);
  // Where the window stands and how large it is, full screen or not: as it
  // will be when full screen is left. Chosen: placed by the program, or
  // moved or resized by the player, rather than left where the window
  // manager first put it.
  void placement(int& x, int& y, int& w, int& h) const;
  bool placementChosen() const { return placementChosen_ || force_position(); }

  // Action buttons: row 0..7 of the column under the picture.
  void addActionButton(WidgetId id, int row, const std::string& label);
  void removeActionButton(WidgetId id);
  void setVisible(WidgetId fixedButton, bool visible);
  // Whether the button is on the window and shows, to be pressed.
  bool pressable(WidgetId id) const;

  // After every event the game has handled: when the buttons on screen
  // have changed (a rebuild, a game over, a new game) the focus goes to the
  // first action button, or to the first fixed one when there is none,
  // whatever had it before; otherwise a press keeps the focus on the
  // pressed button.
  void settleFocus(bool pressed);

  // The map in place of the picture (m), or the picture back (m again, or
  // Escape); the story and the focus stay as they are.
  void toggleMap();
  bool mapShown() const;
  // Draws the map again as the game now stands, when it shows.
  void refreshMap();

  // Back to what a fresh start shows before its game: an empty story, no
  // action button, the fixed buttons as at start, no notice or question.
  // The text size and the window's size stay as the player left them.
  void clearForNewGame();

 private:
  static void onButton(Fl_Widget* button, void* self);
  static void onClose(Fl_Widget* window, void* self);

  Fl_Button* makeButton(int x, int y, int w, int h, const std::string& label, WidgetId id);
  // The story's text size: the zoom the player chose, grown with the story
  // area's width so that its lines keep their length.
  int textSizeFor(int storyWidth) const;

  // The keys (fltk_window_keys.cpp).
  bool onKey();
  // The buttons a key can reach, in Tab order: the action buttons from the
  // top, then the fixed buttons that show and no action button covers, row
  // by row.
  std::vector<Fl_Button*> reachable() const;
  std::vector<Fl_Button*> actionColumn() const;
  bool covered(const Fl_Button* button) const;
  void press(Fl_Button* button);
  void moveFocus(const std::vector<Fl_Button*>& ring, int step);
  void zoom(int step);
  void saveTranscript();
  void askNewGame();
  void toggleFullScreen();
  void showKeys();
  // Escape: closes the notices on show; false when there was none.
  bool closeNotices();

  Hooks hooks_;
  // The story's text outlives the display that shows it: the destructor
  // lets go of the widgets first. Its room to grow in is for many presses'
  // text: each time that room runs out it copies itself whole.
  Fl_Text_Buffer buffer_{0, 64 << 10};
  StoryView* story_ = nullptr;
  PicturePanel* picture_ = nullptr;
  std::map<WidgetId, Fl_Button*> fixed_;
  std::map<WidgetId, Fl_Button*> actions_;
  bool buttonsChanged_ = false;  // since the focus was last settled
  int openW_ = 0, openH_ = 0;    // the client size it opened at
  int storyOpenW_ = 0;           // the story area's width then
  int zoomStep_ = 0;             // 0: the size the story starts with
  int placedX_ = 0, placedY_ = 0, placedW_ = 0, placedH_ = 0;  // out of full screen
  bool placedOnce_ = false;       // the window manager has put it somewhere
  bool placementChosen_ = false;
  bool saving_ = false;
  Notice notice_;
  Notice instructions_{kInstructionsTitle, Notice::Kind::ToRead};
  Question question_;
};

}  // namespace mordavel
