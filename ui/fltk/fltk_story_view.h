// The story area: FLTK's text display, wrapping at its bounds, made to
// cost the same per added line however long the story has grown.
#pragma once

#include <FL/Fl_Text_Display.H>

#include <string>

namespace mordavel {

// FLTK 1.3's display, when it wraps at its own bounds, runs a whole layout
// pass after every change of its buffer and every scroll: it counts the
// lines of the whole text to decide on its scroll bar and measures every
// line in view again. Once the scroll bar is there for good, the view pins
// the wrap margin to the very width the text wraps at (the text wraps at the
// same places and nothing is drawn differently) and, while its size and
// letters stay and the text only grows, runs only the part of that pass that
// can still change anything: where the view stands. The lines a change
// touches the display counts and lays out itself, as it always does. Any
// other change (a new size, a new text size or font, a deletion from the
// buffer) lays the whole text out again the stock way; a new text size or
// font also counts the wrapped lines again, which the stock display leaves
// for a new width.
class StoryView : public Fl_Text_Display {
 public:
  StoryView(int x, int y, int w, int h);
  ~StoryView() override;
  StoryView(const StoryView&) = delete;
  StoryView& operator=(const StoryView&) = delete;

  // Adds text at the end of the buffer and brings the end into view, in the
  // one layout pass the change makes anyway.
  void append(const std::string& text);
  // Replaces the whole text, top in view.
  void replace(const std::string& text);

  void resize(int x, int y, int w, int h) override;

  // True while appends cost only the new text's lines (for the tests).
  bool pinned() const { return pinned_; }

 private:
  struct Shape {
    int x, y, w, h;
    Fl_Font font;
    Fl_Fontsize size;
    bool operator==(const Shape& o) const {
      return x == o.x && y == o.y && w == o.w && h == o.h && font == o.font && size == o.size;
    }
  };

  // The story always wraps at the display's bounds; setting it again also
  // counts the wrapped lines anew.
  void wrapAtBounds();
  void moveView();
  void unpin();
  void watch(Fl_Text_Buffer* buffer);
  static void beforeDelete(int pos, int nDeleted, void* self);

  bool pinned_ = false;
  int pinnedMargin_ = 0;
  Shape laidOut_{};
  bool laidOutOnce_ = false;
  Fl_Text_Buffer* watched_ = nullptr;
};

}  // namespace mordavel
