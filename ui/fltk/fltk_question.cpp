/*
 * Asks a yes-or-no question in a modal window that is built on the first ask and reused after
 * that. Dialog keeps a reference to its Question. Its buttons, its own close and its y, n and
 * Enter keys all lead to Question::answer. On Yes, answer takes the stored callback. It then hides
 * the window and runs the callback last, so the callback may ask again.
 */
#include "ui/fltk/fltk_question.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <utility>

#include "ui/fltk/fltk_focus_button.h"

namespace mordavel {

namespace {
constexpr int kWidth = 340;
constexpr int kHeight = 112;
constexpr int kMargin = 10;
constexpr int kButtonW = 90;
constexpr int kButtonH = 28;
}  // namespace

class Question::Dialog : public Fl_Window {
 public:
  explicit Dialog(Question& question) : Fl_Window(kWidth, kHeight), question_(question) {
    // The text box takes what the margins and the button row leave: 112 - 30 - 28 = 54 pixels
    // high.
    text_ = new Fl_Box(kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 3 * kMargin - kButtonH);
    text_->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    const int y = kHeight - kMargin - kButtonH;
    // No first, so that it is also the first that Tab reaches.
    no_ = new FocusButton(kWidth - kMargin - kButtonW, y, kButtonW, kButtonH, "No");
    // Yes sits left of No, at 340 - 2 * 100 = 140, while No is at 240.
    yes_ = new FocusButton(kWidth - 2 * (kMargin + kButtonW), y, kButtonW, kButtonH, "Yes");
    no_->callback(onNo, &question_);
    yes_->callback(onYes, &question_);
    end();
    // The window's own close and Escape both say No.
    callback(onNo, &question_);
    resizable(nullptr);
    set_modal();
  }

  void open(const std::string& title, const std::string& text) {
    copy_label(title.c_str());
    text_->copy_label(text.c_str());
    show();
    no_->take_focus();
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      const int key = Fl::event_key();
      // Keys pressed with Ctrl, Alt or Meta skip y, n and Enter and go to the stock window
      // handling.
      if (!(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
        if (key == 'y') return answered(true);
        if (key == 'n') return answered(false);
        // Enter says Yes only while the Yes button has the focus; with the focus on No or
        // elsewhere it says No.
        if (key == FL_Enter || key == FL_KP_Enter) return answered(Fl::focus() == yes_);
      }
    }
    return Fl_Window::handle(event);
  }

 private:
  int answered(bool yes) {
    question_.answer(yes);
    return 1;
  }

  Question& question_;
  Fl_Box* text_ = nullptr;
  FocusButton* no_ = nullptr;
  FocusButton* yes_ = nullptr;
};

Question::Question() = default;
Question::~Question() = default;

void Question::ask(const std::string& title, const std::string& text, Fl_Window& over,
                   std::function<void()> onYes) {
  if (!dialog_) dialog_ = std::make_unique<Dialog>(*this);
  onYes_ = std::move(onYes);
  // Centres the dialog over the given window: over an 800-wide window at x = 0, x is (800 - 340) /
  // 2 = 230.
  dialog_->position(over.x() + (over.w() - kWidth) / 2, over.y() + (over.h() - kHeight) / 2);
  // FLTK makes a dialog transient for the window at the head of its list:
  // the game window, so that the desktop keeps the question over it.
  Fl::first_window(&over);
  dialog_->open(title, text);
}

void Question::dismiss() {
  onYes_ = nullptr;
  if (dialog_) dialog_->hide();
}

bool Question::asking() const { return dialog_ && dialog_->shown(); }

void Question::answer(bool yes) {
  // The callback is moved out before dismiss clears it, and it runs only after the window is
  // hidden.
  std::function<void()> then = yes ? std::move(onYes_) : nullptr;
  dismiss();
  if (then) then();
}

void Question::onNo(Fl_Widget*, void* self) { static_cast<Question*>(self)->answer(false); }
void Question::onYes(Fl_Widget*, void* self) { static_cast<Question*>(self)->answer(true); }

}  // namespace mordavel
