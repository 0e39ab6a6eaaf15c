#include "ui/fltk/fltk_game_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "ui/fixed_keys.h"
#include "ui/fltk/fltk_focus_button.h"
#include "ui/fltk/fltk_fonts.h"
#include "ui/fltk/fltk_icon.h"
#include "ui/fltk/fltk_picture_panel.h"
#include "ui/fltk/fltk_story_view.h"
#include "ui/fltk/fltk_keys.h"
#include "ui/fltk/fltk_transcript.h"
#include "ui/layout.h"

namespace mordavel {

namespace {

// The story's text sizes at the window's opening width; Ctrl+plus and
// Ctrl+minus step through them. A wider story area has them larger in
// proportion, so that its lines keep the length they have at 800 by 600.
constexpr int kZoomSizes[] = {kStoryFontSize, 12, 14, 16, 18, 20, 24, 28};
constexpr int kZoomSteps = static_cast<int>(std::size(kZoomSizes));
constexpr int kMostDigits = 8;  // one key for each row of action buttons
// X sends Shift+Tab as a key of its own.
constexpr int kLeftTab = 0xfe20;
constexpr int kSmallestLabelSize = 8;
constexpr int kLabelMargin = 4;

// A push button that knows which of the game's widgets it is. (FLTK keeps
// a callback's argument and its user data in one field, so the id cannot
// go there.)
class GameButton : public FocusButton {
 public:
  GameButton(int x, int y, int w, int h, WidgetId id) : FocusButton(x, y, w, h), id_(id) {}
  WidgetId id() const { return id_; }

 private:
  WidgetId id_;
};

bool overlaps(const Fl_Widget* a, const Fl_Widget* b) {
  return a->x() < b->x() + b->w() && b->x() < a->x() + a->w() && a->y() < b->y() + b->h() &&
         b->y() < a->y() + a->h();
}

bool endInView(StoryView& story) {
  int x = 0, y = 0;
  return story.position_to_xy(story.buffer()->length(), &x, &y) != 0;
}

// From the top down, so that where the text stands depends only on the text
// and its size, not on where it stood before.
void showEnd(StoryView& story) {
  story.scroll(1, 0);
  story.insert_position(story.buffer()->length());
  story.show_insert_position();
}

}  // namespace

GameWindow::GameWindow(const std::string& title, const std::string& visitLabel, Hooks hooks)
    : Fl_Double_Window(kWindowWidth, kWindowHeight), hooks_(std::move(hooks)) {
  copy_label(title.c_str());
  callback(onClose, this);
  giveDesktopIdentity(*this);  // its class and icon, for launchers and taskbars
  openW_ = placedW_ = w();
  openH_ = placedH_ = h();

  // The story area and the panel stand where they stand whatever the
  // panel's width; the button column is as wide as the panel turns out.
  const WindowLayout first = layoutFor(openW_, openH_, kPictureWidth);
  story_ = new StoryView(first.story.x, first.story.y, first.story.w, first.story.h);
  story_->buffer(&buffer_);
  story_->textfont(kStoryFont);
  story_->textsize(kStoryFontSize);
  storyOpenW_ = story_->w();

  picture_ = new PicturePanel(first.picture.x, first.picture.y, first.picture.w, first.picture.h);
  const WindowLayout at = layoutFor(openW_, openH_, picture_->w());
  const std::pair<WidgetId, const Box*> boxes[] = {
      {widget::VisitURLBtn, &at.visit}, {widget::InstructionBtn, &at.instructions},
      {widget::ConsumeBtn, &at.consume}, {widget::StatsBtn, &at.stats},
      {widget::InventoryBtn, &at.inventory}, {widget::RestartGameBtn, &at.restart}};
  for (const auto& [id, b] : boxes) {
    const char* label = widget::fixedLabel(id);
    Fl_Button* button = makeButton(b->x, b->y, b->w, b->h, label ? label : visitLabel, id);
    for (const FixedKey& key : kFixedKeys)
      if (key.id == id) button->copy_tooltip((std::string("Key: ") + key.letter).c_str());
    fixed_[id] = button;
  }
  fixed_[widget::RestartGameBtn]->hide();

  // FLTK gives a growing window's extra room to the widgets that reach past
  // its resizable box and moves those that lie beyond it. This box spans the
  // story area's width, below everything on the right: the story area grows
  // both ways, the picture and the buttons move with the right edge.
  const int below = at.visit.y + at.visit.h;
  auto* grow = new Fl_Box(at.story.x, below, at.story.w, at.story.y + at.story.h - below);
  grow->deactivate();
  resizable(grow);
  size_range(openW_, openH_);
  end();
}

GameWindow::~GameWindow() {
  // The widgets go while the buffer they show is still there. (Action
  // buttons already handed to Fl::delete_widget are no longer children.)
  clear();
}

Fl_Button* GameWindow::makeButton(int x, int y, int w, int h, const std::string& label,
                                  WidgetId id) {
  auto* button = new GameButton(x, y, w, h, id);
  button->copy_label(label.c_str());
  // A long label ("Visit " and the site's name in a third of the column)
  // gets a smaller size rather than running over its neighbour.
  int size = FL_NORMAL_SIZE;
  fl_font(button->labelfont(), size);
  while (size > kSmallestLabelSize && fl_width(button->label()) > w - 2 * kLabelMargin)
    fl_font(button->labelfont(), --size);
  button->labelsize(size);
  button->callback(onButton, this);
  return button;
}

void GameWindow::onButton(Fl_Widget* button, void* self) {
  static_cast<GameWindow*>(self)->hooks_.press(static_cast<GameButton*>(button)->id());
}

void GameWindow::onClose(Fl_Widget*, void* self) {
  // FLTK also calls a window's callback for the Escape key; only the
  // window manager's close means the player wants to leave.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  static_cast<GameWindow*>(self)->hooks_.close();
}

void GameWindow::tell(const std::string& text, Notice::Action action) {
  notice_.show(text, this, std::move(action));
}

void GameWindow::placement(int& x, int& y, int& w, int& h) const {
  x = placedX_;
  y = placedY_;
  w = placedW_;
  h = placedH_;
}

void GameWindow::addActionButton(WidgetId id, int row, const std::string& label) {
  const Box b = actionButtonBox(openW_, openH_, picture_->w(), row, w() - openW_);
  Fl_Button* button = makeButton(b.x, b.y, b.w, b.h, label, id);
  buttonsChanged_ = true;
  // Added last, so it lies above the fixed buttons it shares rows with.
  add(button);
  button->redraw();
  actions_[id] = button;
}

void GameWindow::removeActionButton(WidgetId id) {
  const auto found = actions_.find(id);
  if (found == actions_.end()) return;
  Fl_Button* button = found->second;
  actions_.erase(found);
  buttonsChanged_ = true;
  button->callback(static_cast<Fl_Callback*>(nullptr), nullptr);
  // The button may be the one being pressed right now: FLTK deletes it
  // once the press is over.
  remove(button);
  Fl::delete_widget(button);
  // Only its box changes: the window there, and whatever it covered.
  damage(FL_DAMAGE_ALL, button->x(), button->y(), button->w(), button->h());
}

void GameWindow::setVisible(WidgetId fixedButton, bool visible) {
  const auto found = fixed_.find(fixedButton);
  if (found == fixed_.end()) return;
  Fl_Button* button = found->second;
  buttonsChanged_ = true;
  if (visible) {
    button->show();  // redraws its own box
    return;
  }
  if (!button->visible()) return;
  // hide() would redraw the whole window for the one box it frees.
  button->clear_visible();
  if (Fl::focus() == button) Fl::focus(nullptr);
  damage(FL_DAMAGE_ALL, button->x(), button->y(), button->w(), button->h());
}

void GameWindow::clearForNewGame() {
  notice_.close();
  question_.dismiss();
  while (!actions_.empty()) removeActionButton(actions_.begin()->first);
  for (const auto& [id, button] : fixed_) setVisible(id, id != widget::RestartGameBtn);
  story_->replace("");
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
  Fl_Widget* focus = Fl::focus();
  const bool onRing = std::find(ring.begin(), ring.end(), focus) != ring.end();
  const bool onFixed =
      onRing && std::any_of(fixed_.begin(), fixed_.end(),
                            [&](const auto& entry) { return entry.second == focus; });
  if (pressed ? onRing : onFixed) return;
  ring.front()->take_focus();
}

int GameWindow::textSizeFor(int storyWidth) const {
  const int chosen = kZoomSizes[zoomStep_];
  // Rounded to the nearest size; never smaller than at the opening width.
  return std::max(chosen, (chosen * storyWidth + storyOpenW_ / 2) / storyOpenW_);
}

void GameWindow::resize(int x, int y, int w, int h) {
  const bool endShown = endInView(*story_);
  // The new size goes to the story before it is laid out for the new
  // width: one layout of the whole text, not two.
  story_->textsize(textSizeFor(story_->w() + w - this->w()));
  Fl_Double_Window::resize(x, y, w, h);
  if (endShown) showEnd(*story_);
  if (fullscreen_active()) return;
  const bool moved = x != placedX_ || y != placedY_ || w != placedW_ || h != placedH_;
  const bool sized = w != placedW_ || h != placedH_;
  placedX_ = x;
  placedY_ = y;
  placedW_ = w;
  placedH_ = h;
  if (!moved || !shown()) return;
  // The window manager's first placement of a window left to it is no
  // choice of the player's.
  const bool placedBySystem = !placedOnce_ && !force_position() && !sized;
  placedOnce_ = true;
  if (placedBySystem) return;
  placementChosen_ = true;
  if (hooks_.changed) hooks_.changed();
}

void GameWindow::hide() {
  notice_.close();
  question_.dismiss();
  Fl_Double_Window::hide();
}

void GameWindow::zoom(int step) {
  setZoomStep(step == 0 ? 0 : zoomStep_ + step);
  if (hooks_.changed) hooks_.changed();
}

void GameWindow::setZoomStep(int step) {
  const int to = std::clamp(step, 0, kZoomSteps - 1);
  if (to == zoomStep_) return;
  zoomStep_ = to;
  const bool endShown = endInView(*story_);
  story_->textsize(textSizeFor(story_->w()));
  // Laid out again at the same place: the lines wrap anew for the new size.
  story_->resize(story_->x(), story_->y(), story_->w(), story_->h());
  if (endShown) showEnd(*story_);
  story_->redraw();
}

void GameWindow::saveTranscript() {
  if (saving_) return;
  saving_ = true;
  char* whole = buffer_.text();
  const std::string story(whole ? whole : "");
  std::free(whole);
  std::string error;
  if (!mordavel::saveTranscript(story, error)) tell("The story could not be saved: " + error);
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

void GameWindow::showKeys() {
  std::string keys = std::string("Keys\n") + kWindowKeys;
  keys.pop_back();
  tell(keys);
}

}  // namespace mordavel
