// A yes-or-no question in a small window kept over the game window. Asking
// never waits: the game goes on meanwhile, and a Yes comes back through a
// callback. By keyboard: No has the focus when it opens; Tab moves between
// the buttons; Enter or Space presses the one with the focus; y is Yes;
// n and Escape are No.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Fl_Widget;
class Fl_Window;

namespace mordavel {

class Question {
 public:
  Question();
  ~Question();
  Question(const Question&) = delete;
  Question& operator=(const Question&) = delete;

  // Asks text over the window; onYes runs once the player says Yes. While
  // it shows, the other windows take no input.
  void ask(const std::string& title, const std::string& text, Fl_Window& over,
           std::function<void()> onYes);
  // Takes the question away unanswered.
  void dismiss();
  bool asking() const;

 private:
  class Dialog;
  void answer(bool yes);
  static void onNo(Fl_Widget*, void* self);
  static void onYes(Fl_Widget*, void* self);

  std::unique_ptr<Dialog> dialog_;
  std::function<void()> onYes_;
};

}  // namespace mordavel
