// The story area: FLTK's text display, wrapping at its bounds, made to
// cost the same per added line however long the story has grown.
#pragma once

#include <FL/Fl_Text_Display.H>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "os/safe_write.h"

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
//
// A story may be a lifetime's, so the view can hold only its end (see
// holdAtMost): past that its head goes, and when the player scrolls to the
// top of what it holds the part before comes back from where the whole
// story is, the view staying on the same lines.
class StoryView : public Fl_Text_Display {
 public:
  StoryView(int x, int y, int w, int h);
  ~StoryView() override;
  StoryView(const StoryView&) = delete;
  StoryView& operator=(const StoryView&) = delete;

  // What the view brings back at a time.
  static constexpr int kBroughtBack = 64 << 10;

  // Where the whole story is: length bytes of it from at (fewer at its
  // end), or nothing when they cannot be read.
  using Source = std::function<std::optional<std::string>(std::uint64_t at, std::size_t length)>;
  void storyFrom(Source source) { source_ = std::move(source); }
  // Once an append would make the text held longer than most bytes, only
  // the last kept bytes of it stay (from a line's start). Without it (and
  // a source) the view holds all it is given.
  void holdAtMost(int most, int kept) {
    mostHeld_ = most;
    keptHeld_ = kept;
  }

  // Adds text at the end of the buffer and brings the end into view, in the
  // one layout pass the change makes anyway.
  void append(const std::string& text);
  // Replaces the whole text, top in view; the text begins the story at at.
  void replace(const std::string& text, std::uint64_t at = 0);
  // Where the text held begins in the whole story.
  std::uint64_t heldFrom() const { return heldFrom_; }
  // The whole story as it stands now, piece by piece, so that it is never
  // whole in memory: what comes before the text held, from the source, in
  // pieces of kSavedPiece bytes, then the text held, then the empty piece;
  // a piece the source cannot give fails. The view must outlive it.
  static constexpr std::size_t kSavedPiece = std::size_t{1} << 20;
  TextPieces wholeStory() const;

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
  // Scrolls to that top line (within the text), never sideways; true when
  // the view moved.
  bool scrollTo(int topLine);
  int insertLine() const;
  // Brings back the part before the text held, when the top of it shows.
  void bringBack();
  static void onScroll(Fl_Widget* bar, void* self);
  void unpin();
  void watch(Fl_Text_Buffer* buffer);
  static void beforeDelete(int pos, int nDeleted, void* self);

  bool pinned_ = false;
  int pinnedMargin_ = 0;
  Shape laidOut_{};
  bool laidOutOnce_ = false;
  Fl_Text_Buffer* watched_ = nullptr;
  Source source_;
  int mostHeld_ = 0, keptHeld_ = 0;
  std::uint64_t heldFrom_ = 0;
  Fl_Callback* stockScroll_ = nullptr;
};

}  // namespace mordavel
