#include "ui/fltk/fltk_game_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <algorithm>
#include <cstdlib>

#include "ui/fltk/fltk_transcript.h"
#include "ui/layout.h"

namespace mordavel {

namespace {

// The story's text sizes, Ctrl+plus and Ctrl+minus step through them.
constexpr int kZoomSizes[] = {10, 12, 14, 16, 18, 20, 24, 28};
constexpr int kMostDigits = 8;  // one key for each row of action buttons
// X sends Shift+Tab as a key of its own.
constexpr int kLeftTab = 0xfe20;

bool overlaps(const Fl_Widget* a, const Fl_Widget* b) {
  return a->x() < b->x() + b->w() && b->x() < a->x() + a->w() && a->y() < b->y() + b->h() &&
         b->y() < a->y() + a->h();
}

bool endInView(Fl_Text_Display* story) {
  int x = 0, y = 0;
  return story->buffer() && story->position_to_xy(story->buffer()->length(), &x, &y) != 0;
}

// From the top down, so that where the text stands depends only on the text
// and its size, not on where it stood before.
void showEnd(Fl_Text_Display* story) {
  story->scroll(1, 0);
  story->insert_position(story->buffer()->length());
  story->show_insert_position();
}

}  // namespace

GameWindow::GameWindow(int w, int h, const Buttons& fixed, const Buttons& actions)
    : Fl_Double_Window(0, 0, w, h), fixed_(fixed), actions_(actions) {
  // FLTK gives a growing window's extra room to the widgets that reach past
  // its resizable box and moves those that lie beyond it. This box spans the
  // story area's width, below everything on the right: the story area grows
  // both ways, the picture and the buttons move with the right edge.
  const WindowLayout at = layoutFor(w, h, kPictureWidth);
  const int below = at.visit.y + at.visit.h;
  auto* grow = new Fl_Box(at.story.x, below, at.story.w, at.story.y + at.story.h - below);
  grow->deactivate();
  resizable(grow);
  size_range(w, h);
}

int GameWindow::handle(int event) {
  // Keys the focused widget left alone come here (FL_KEYBOARD), or as a
  // shortcut when nothing has the focus.
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && onKey()) return 1;
  return Fl_Double_Window::handle(event);
}

bool GameWindow::onKey() {
  const int key = Fl::event_key();
  const int state = Fl::event_state();
  if (state & (FL_ALT | FL_META)) return false;
  if (state & FL_CTRL) {
    switch (key) {
      case '=': case '+': case FL_KP + '+': zoom(+1); return true;
      case '-': case FL_KP + '-': zoom(-1); return true;
      case '0': case FL_KP + '0': zoom(0); return true;
      case 's': saveTranscript(); return true;
      default: return false;
    }
  }

  // The digit the key types, so that layouts with digits on Shift work too.
  int digit = 0;
  if (key >= FL_KP + '1' && key <= FL_KP + '0' + kMostDigits)
    digit = key - FL_KP - '0';
  else if (Fl::event_length() == 1 && Fl::event_text()[0] >= '1' &&
           Fl::event_text()[0] <= '0' + kMostDigits)
    digit = Fl::event_text()[0] - '0';
  if (digit > 0) {
    const std::vector<Fl_Button*> column = actionColumn();
    if (digit <= static_cast<int>(column.size())) press(column[digit - 1]);
    return true;
  }

  switch (key) {
    case FL_Tab:
    case kLeftTab:
      moveFocus(reachable(), (state & FL_SHIFT) || key == kLeftTab ? -1 : +1);
      return true;
    case FL_Down:
      moveFocus(actionColumn(), +1);
      return true;
    case FL_Up:
      moveFocus(actionColumn(), -1);
      return true;
    case FL_Left:
    case FL_Right:
      return true;  // the buttons are walked with Tab and the arrows up and down only
    case FL_Enter:
    case FL_KP_Enter: {
      const std::vector<Fl_Button*> ring = reachable();
      const auto focused = std::find(ring.begin(), ring.end(), Fl::focus());
      if (focused != ring.end()) press(*focused);
      return true;
    }
    default:
      return false;
  }
}

std::vector<Fl_Button*> GameWindow::actionColumn() const {
  std::vector<Fl_Button*> column;
  for (const auto& [id, button] : actions_)
    if (button->visible()) column.push_back(button);
  std::sort(column.begin(), column.end(),
            [](const Fl_Button* a, const Fl_Button* b) { return a->y() < b->y(); });
  return column;
}

std::vector<Fl_Button*> GameWindow::reachable() const {
  std::vector<Fl_Button*> ring = actionColumn();
  const std::size_t actionCount = ring.size();
  for (const auto& [id, button] : fixed_) {
    if (!button->visible()) continue;
    // The seventh and eighth rows of action buttons lie over fixed ones.
    const bool covered = std::any_of(ring.begin(), ring.begin() + actionCount,
                                     [&](const Fl_Button* a) { return overlaps(a, button); });
    if (!covered) ring.push_back(button);
  }
  std::sort(ring.begin() + actionCount, ring.end(), [](const Fl_Button* a, const Fl_Button* b) {
    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
  });
  return ring;
}

void GameWindow::press(Fl_Button* button) {
  // As a click would: the button takes the focus, then its callback
  // delivers the press.
  button->take_focus();
  button->do_callback();
}

void GameWindow::moveFocus(const std::vector<Fl_Button*>& ring, int step) {
  if (ring.empty()) return;
  const int n = static_cast<int>(ring.size());
  const auto at = std::find(ring.begin(), ring.end(), Fl::focus());
  int next = step > 0 ? 0 : n - 1;
  if (at != ring.end()) next = (static_cast<int>(at - ring.begin()) + step + n) % n;
  ring[next]->take_focus();
}

void GameWindow::settleFocus(bool pressed, bool buttonsChanged) {
  if (!shown() || (!buttonsChanged && !pressed)) return;

  const std::vector<Fl_Button*> ring = reachable();
  if (ring.empty()) return;
  Fl_Widget* focus = Fl::focus();
  const bool onRing = std::find(ring.begin(), ring.end(), focus) != ring.end();
  const bool onFixed =
      onRing && std::any_of(fixed_.begin(), fixed_.end(),
                            [&](const auto& entry) { return entry.second == focus; });
  if (pressed ? onRing : onFixed) return;
  ring.front()->take_focus();
}

void GameWindow::resize(int x, int y, int w, int h) {
  Fl_Text_Display* text = story();
  const bool endShown = text && endInView(text);
  Fl_Double_Window::resize(x, y, w, h);
  if (endShown) showEnd(text);
}

void GameWindow::hide() {
  notice_.close();
  Fl_Double_Window::hide();
}

Fl_Text_Display* GameWindow::story() const {
  for (int i = 0; i < children(); ++i)
    if (auto* text = dynamic_cast<Fl_Text_Display*>(child(i))) return text;
  return nullptr;
}

void GameWindow::zoom(int step) {
  Fl_Text_Display* text = story();
  if (!text) return;
  if (defaultTextSize_ == 0) defaultTextSize_ = text->textsize();
  const int from = text->textsize();
  int to = defaultTextSize_;
  if (step > 0) {
    to = from;
    for (int size : kZoomSizes)
      if (size > from) {
        to = size;
        break;
      }
  } else if (step < 0) {
    to = from;
    for (int size : kZoomSizes)
      if (size < from && size >= defaultTextSize_) to = size;
  }
  if (to == from) return;
  const bool endShown = endInView(text);
  text->textsize(to);
  // Laid out again at the same place: the lines wrap anew for the new size.
  text->resize(text->x(), text->y(), text->w(), text->h());
  if (endShown) showEnd(text);
  text->redraw();
}

void GameWindow::saveTranscript() {
  Fl_Text_Display* text = story();
  if (saving_ || !text || !text->buffer()) return;
  saving_ = true;
  char* whole = text->buffer()->text();
  const std::string story(whole ? whole : "");
  std::free(whole);
  std::string error;
  if (!mordavel::saveTranscript(story, error))
    notice_.show("The story could not be saved: " + error, this);
  saving_ = false;
}

}  // namespace mordavel
