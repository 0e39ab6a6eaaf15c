#include "ui/fltk/fltk_game_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/fixed_keys.h"
#include "ui/fltk/fltk_focus_button.h"
#include "ui/fltk/fltk_fonts.h"
#include "ui/fltk/fltk_icon.h"
#include "ui/fltk/fltk_picture_panel.h"
#include "ui/fltk/fltk_story_view.h"
#include "ui/layout.h"

namespace mordavel {

namespace {

// The story area holds at most this much of the story's end (bytes), and
// this much once it has let the head go.
constexpr int kMostStoryHeld = 512 << 10, kStoryKeptHeld = 256 << 10;

// The story's text sizes at the window's opening width; Ctrl+plus and
// Ctrl+minus step through them. A wider story area has them larger in
// proportion, so that its lines keep the length they have at 800 by 600.
constexpr int kZoomSizes[] = {kStoryFontSize, 12, 14, 16, 18, 20, 24, 28};
constexpr int kZoomSteps = static_cast<int>(std::size(kZoomSizes));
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
  // A lifetime's story is laid out no more than its end: older parts come
  // back when the player scrolls up to them.
  story_->holdAtMost(kMostStoryHeld, kStoryKeptHeld);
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

void GameWindow::toggleMap() {
  if (mapShown())
    picture_->showPicture();
  else if (hooks_.map)
    picture_->showMap(hooks_.map(), story_->textsize());
}

bool GameWindow::mapShown() const { return picture_->showingMap(); }

void GameWindow::refreshMap() {
  if (mapShown() && hooks_.map) picture_->showMap(hooks_.map(), story_->textsize());
}

void GameWindow::tell(const std::string& text, Notice::Action action) {
  notice_.show(text, this, std::move(action));
}

void GameWindow::showInstructions(const std::string& text) {
  // They tell what a short notice would have told: one at a time.
  notice_.close();
  instructions_.show(text, this);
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

bool GameWindow::pressable(WidgetId id) const {
  for (const auto* buttons : {&actions_, &fixed_})
    if (const auto found = buttons->find(id); found != buttons->end())
      return found->second->visible();
  return false;
}

void GameWindow::clearForNewGame() {
  notice_.close();
  instructions_.close();
  question_.dismiss();
  while (!actions_.empty()) removeActionButton(actions_.begin()->first);
  for (const auto& [id, button] : fixed_) setVisible(id, id != widget::RestartGameBtn);
  story_->replace("");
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
  notice_.follow(*this);
  instructions_.follow(*this);
  refreshMap();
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
  instructions_.close();
  question_.dismiss();
  Fl_Double_Window::hide();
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
  refreshMap();
}

}  // namespace mordavel
