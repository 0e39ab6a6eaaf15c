// The game window's keys: what each key does (the list players are told
// is in fltk_keys.h), and the focus that Tab, the arrows and Enter move
// among the buttons, kept on the next choice after every event.
#include "ui/fltk/fltk_game_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/fixed_keys.h"
#include "ui/fltk/fltk_keys.h"
#include "ui/fltk/fltk_story_view.h"
#include "ui/fltk/fltk_transcript.h"

namespace mordavel {

namespace {

constexpr int kMostDigits = 8;  // one key for each row of action buttons
// X sends Shift+Tab as a key of its own.
constexpr int kLeftTab = 0xfe20;

bool overlaps(const Fl_Widget* a, const Fl_Widget* b) {
  return a->x() < b->x() + b->w() && b->x() < a->x() + a->w() && a->y() < b->y() + b->h() &&
         b->y() < a->y() + a->h();
}

}  // namespace

int GameWindow::handle(int event) {
  // Keys the focused widget left alone come here (FL_KEYBOARD), or as a
  // shortcut when nothing has the focus.
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && onKey()) return 1;
  return Fl_Double_Window::handle(event);
}

bool GameWindow::onKey() {
  if (hooks_.giveOwedTick) hooks_.giveOwedTick();
  const int key = Fl::event_key();
  const int state = Fl::event_state();
  if (state & (FL_ALT | FL_META)) return false;
  if (state & FL_CTRL) {
    switch (key) {
      case '=': case '+': case FL_KP + '+': zoom(+1); return true;
      case '-': case FL_KP + '-': zoom(-1); return true;
      case '0': case FL_KP + '0': zoom(0); return true;
      case 's': saveTranscript(); return true;
      case 'd':
        if (hooks_.toggleLook) hooks_.toggleLook();
        return true;
      case 'n': askNewGame(); return true;
      case 'r':
        if (hooks_.showScores) hooks_.showScores();
        return true;
      case 'q': hooks_.close(); return true;
      default: return false;
    }
  }
  switch (key) {
    case FL_F + 1: showKeys(); return true;
    case FL_F + 11: toggleFullScreen(); return true;
    case FL_Escape:
      // The notices first, over everything; then the map.
      if (closeNotices()) return true;
      if (!mapShown()) return false;
      toggleMap();
      return true;
    default: break;
  }

  // The digit or letter the key types, so that layouts with digits on
  // Shift work too.
  const char typed =
      Fl::event_length() == 1
          ? static_cast<char>(std::tolower(static_cast<unsigned char>(Fl::event_text()[0])))
          : '\0';
  int digit = 0;
  if (key >= FL_KP + '1' && key <= FL_KP + '0' + kMostDigits)
    digit = key - FL_KP - '0';
  else if (typed >= '1' && typed <= '0' + kMostDigits)
    digit = typed - '0';
  if (digit > 0) {
    const std::vector<Fl_Button*> column = actionColumn();
    if (digit <= static_cast<int>(column.size())) press(column[digit - 1]);
    return true;
  }
  if (typed == kMapKey) {
    toggleMap();
    return true;
  }
  for (const FixedKey& fixed : kFixedKeys) {
    if (typed != fixed.letter) continue;
    // As a click on it would, covered by an action button or not; a hidden
    // button cannot be pressed.
    Fl_Button* button = fixed_.at(fixed.id);
    if (button->visible()) press(button);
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

void GameWindow::zoom(int step) {
  setZoomStep(step == 0 ? 0 : zoomStep_ + step);
  if (hooks_.changed) hooks_.changed();
}

void GameWindow::saveTranscript() {
  if (saving_) return;
  saving_ = true;
  // The whole story as it stands, what the story area no longer holds
  // included, read a piece at a time as it is written: never whole in memory.
  std::string error;
  if (!mordavel::saveTranscript(story_->wholeStory(), error))
    tell("The story could not be saved: " + error);
  saving_ = false;
}

void GameWindow::askNewGame() {
  if (!hooks_.newGame || question_.asking()) return;
  // Once a game is over there is nothing to lose.
  if (fixed_.at(widget::RestartGameBtn)->visible()) {
    hooks_.newGame();
    return;
  }
  question_.ask(kNewGameTitle, "A game is under way. Leave it and start a new game?", *this,
                hooks_.newGame);
}

void GameWindow::toggleFullScreen() {
  if (fullscreen_active())
    fullscreen_off();
  else
    fullscreen();
}

bool GameWindow::closeNotices() {
  const bool notice = notice_.close();
  return instructions_.close() || notice;
}

void GameWindow::showKeys() {
  std::string keys = std::string("Keys\n") + kWindowKeys;
  keys.pop_back();
  tell(keys);
}

std::vector<Fl_Button*> GameWindow::actionColumn() const {
  std::vector<Fl_Button*> column;
  for (const auto& [id, button] : actions_)
    if (button->visible()) column.push_back(button);
  std::sort(column.begin(), column.end(),
            [](const Fl_Button* a, const Fl_Button* b) { return a->y() < b->y(); });
  return column;
}

bool GameWindow::covered(const Fl_Button* button) const {
  // The seventh and eighth rows of action buttons lie over fixed ones.
  return std::any_of(actions_.begin(), actions_.end(), [&](const auto& action) {
    return action.second != button && action.second->visible() && overlaps(action.second, button);
  });
}

std::vector<Fl_Button*> GameWindow::reachable() const {
  std::vector<Fl_Button*> ring = actionColumn();
  const std::size_t actionCount = ring.size();
  for (const auto& [id, button] : fixed_)
    if (button->visible() && !covered(button)) ring.push_back(button);
  std::sort(ring.begin() + actionCount, ring.end(), [](const Fl_Button* a, const Fl_Button* b) {
    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
  });
  return ring;
}

void GameWindow::press(Fl_Button* button) {
  // As a click would: the button takes the focus, then its callback
  // delivers the press. A covered button keeps out of the focus: drawn
  // with it, it would paint itself over the button on top.
  if (!covered(button)) button->take_focus();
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

void GameWindow::settleFocus(bool pressed) {
  const bool changed = std::exchange(buttonsChanged_, false);
  if (!shown() || (!changed && !pressed)) return;

  const std::vector<Fl_Button*> ring = reachable();
  if (ring.empty()) return;
  if (!changed && std::find(ring.begin(), ring.end(), Fl::focus()) != ring.end()) return;
  ring.front()->take_focus();
}

}  // namespace mordavel
