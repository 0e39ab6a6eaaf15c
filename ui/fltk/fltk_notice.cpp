#include "ui/fltk/fltk_notice.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <utility>

#include "ui/fltk/fltk_focus_button.h"

namespace mordavel {

namespace {
constexpr int kWidth = 368;
constexpr int kHeight = 150;
constexpr int kMargin = 8;
constexpr int kButtonW = 80;
constexpr int kActionW = 96;
constexpr int kButtonH = 26;
constexpr int kTextSize = 12;
constexpr int kTallest = 420;
// A notice to read at leisure stays over the picture, clear of the buttons
// under it.
constexpr int kToReadHeight = 276;
// The text display's own frame and margins around the text.
constexpr int kTextInset = 10;
constexpr double kShownSeconds = 30;  // long enough to read a path and copy it

// A window manager gives a window it maps the keyboard, and the notice is
// mapped while the player plays: the game window asks for it back at once.
// The request reaches the window manager after the notice's map, so it is
// handled after it. Without a window manager nobody hears it, and nothing
// took the keyboard either.
void giveBackTheKeyboard(const Fl_Window& game) {
  const Window id = fl_xid(&game);
  if (!id) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // asked by the application
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}
}  // namespace

Notice::Notice(const char* title, Kind kind) : title_(title), kind_(kind) {}

Notice::~Notice() {
  Fl::remove_timeout(onTimeout, this);
  window_.reset();
}

void Notice::show(const std::string& text, const Fl_Window* over, Action action) {
  if (!window_) {
    buffer_ = std::make_unique<Fl_Text_Buffer>();
    window_ = std::make_unique<Fl_Window>(kWidth, kHeight, title_);
    // A text display rather than a label: a long path wraps inside it and
    // the player can select and copy it.
    text_ = new Fl_Text_Display(kMargin, kMargin, kWidth - 2 * kMargin,
                                kHeight - 3 * kMargin - kButtonH);
    text_->buffer(buffer_.get());
    text_->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
    text_->textsize(kTextSize);
    close_ = new FocusButton(kWidth - kMargin - kButtonW, kHeight - kMargin - kButtonH, kButtonW,
                             kButtonH, "Close");
    close_->callback(onClose, this);
    action_ = new FocusButton(kWidth - 2 * kMargin - kButtonW - kActionW,
                              kHeight - kMargin - kButtonH, kActionW, kButtonH);
    action_->callback(onAction, this);
    window_->end();
    window_->callback(onClose, this);
    // Above the game window, without taking its input away.
    window_->set_non_modal();
  }
  buffer_->text(text.c_str());
  // Tall enough for the whole text, a line to spare, without a scroll bar
  // where it can be had.
  fl_font(text_->textfont(), kTextSize);
  int textW = kWidth - 2 * kMargin - kTextInset, textH = 0;
  fl_measure(text.c_str(), textW, textH, 0);
  const int height =
      kind_ == Kind::ToRead
          ? kToReadHeight
          : std::clamp(textH + fl_height() + kTextInset + 3 * kMargin + kButtonH, kHeight, kTallest);
  window_->size(kWidth, height);
  text_->resize(kMargin, kMargin, kWidth - 2 * kMargin, height - 3 * kMargin - kButtonH);
  close_->position(kWidth - kMargin - kButtonW, height - kMargin - kButtonH);
  action_->position(kWidth - 2 * kMargin - kButtonW - kActionW, height - kMargin - kButtonH);
  run_ = std::move(action.run);
  action_->copy_label(action.label.c_str());
  if (run_)
    action_->show();
  else
    action_->hide();
  window_->init_sizes();
  // From the top, whatever was read before.
  text_->scroll(0, 0);
  if (over) follow(*over);
  window_->show();
  if (over) giveBackTheKeyboard(*over);
  Fl::remove_timeout(onTimeout, this);
  if (kind_ == Kind::Short) Fl::add_timeout(kShownSeconds, onTimeout, this);
}

void Notice::follow(const Fl_Window& over) {
  // Near the top right, over the picture, which keeps to the right edge
  // while the story takes whatever room the window gains.
  if (window_)
    window_->position(over.x() + over.w() - kWidth - 2 * kMargin, over.y() + 2 * kMargin);
}

bool Notice::close() {
  Fl::remove_timeout(onTimeout, this);
  if (!window_ || !window_->shown()) return false;
  window_->hide();
  return true;
}

void Notice::onTimeout(void* self) { static_cast<Notice*>(self)->close(); }

void Notice::onClose(Fl_Widget*, void* self) { static_cast<Notice*>(self)->close(); }

void Notice::onAction(Fl_Widget*, void* self) {
  auto* notice = static_cast<Notice*>(self);
  // Taken first: what it does may show another notice.
  const std::function<void()> run = std::exchange(notice->run_, nullptr);
  notice->close();
  if (run) run();
}

}  // namespace mordavel
