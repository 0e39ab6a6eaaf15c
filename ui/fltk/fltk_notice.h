// A short notice in a small window of its own over the game window's
// picture: what the game could not do for the player (open a document or a
// web address, save the story), or the keys. It never blocks the game and
// never touches the story; it closes by itself after a while, with its
// button or with Escape in the game window, and grows to fit its text. It
// follows the game window as it moves and grows, and stays over the
// picture's column, clear of the story.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Fl_Button;
class Fl_Text_Buffer;
class Fl_Text_Display;
class Fl_Widget;
class Fl_Window;

namespace mordavel {

// The notice windows' titles, by which a desktop (or a test) can find them.
inline constexpr const char* kNoticeTitle = "Mordavel: notice";
inline constexpr const char* kInstructionsTitle = "Mordavel: instructions";

class Notice {
 public:
  // A notice to read at leisure (the instructions) stays until closed and
  // is as tall as the picture, its text scrolling; the others close by
  // themselves.
  enum class Kind { Short, ToRead };
  explicit Notice(const char* title = kNoticeTitle, Kind kind = Kind::Short);
  ~Notice();
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;

  // What a notice may offer besides Close: a button that does something
  // for the player (and closes the notice).
  struct Action {
    std::string label;
    std::function<void()> run;
  };

  // Shows text, replacing what the notice showed, near the top right of
  // over (when given), with the action's button when it has one.
  void show(const std::string& text, const Fl_Window* over, Action action = {});
  // Whether it closed: false when it was not on show.
  bool close();
  // Back to its place over the window, after the window moved or grew.
  void follow(const Fl_Window& over);

 private:
  static void onTimeout(void* self);
  static void onClose(Fl_Widget*, void* self);
  static void onAction(Fl_Widget*, void* self);

  // The buffer outlives the display that shows it.
  std::unique_ptr<Fl_Text_Buffer> buffer_;
  std::unique_ptr<Fl_Window> window_;
  Fl_Text_Display* text_ = nullptr;
  Fl_Button* close_ = nullptr;
  Fl_Button* action_ = nullptr;
  std::function<void()> run_;
  const char* title_;
  Kind kind_;
};

}  // namespace mordavel
