#include "ui/fltk/fltk_story_view.h"

#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Text_Buffer.H>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mordavel {

namespace {
// The display's "no cursor hint" value (not exported by its header).
constexpr int kNoCursorHint = -1;
}  // namespace

StoryView::StoryView(int x, int y, int w, int h) : Fl_Text_Display(x, y, w, h) {
  wrapAtBounds();
  // Every scroll (the wheel, the bar, its arrows) goes through the bar.
  stockScroll_ = mVScrollBar->callback();
  mVScrollBar->callback(onScroll, this);
}

void StoryView::wrapAtBounds() { wrap_mode(WRAP_AT_BOUNDS, 0); }

StoryView::~StoryView() {
  // The display lets go of the buffer itself; this is the view's own hook.
  if (watched_) watched_->remove_predelete_callback(beforeDelete, this);
}

void StoryView::append(const std::string& text) {
  Fl_Text_Buffer* buf = buffer();
  if (!buf || text.empty()) return;
  // The head goes before the text comes, so that the end is brought into
  // view once.
  if (mostHeld_ > 0 && buf->length() + static_cast<long>(text.size()) > mostHeld_) {
    const int from = std::max(0, buf->length() - keptHeld_);
    const int cut = from == 0 ? 0 : std::min(buf->line_end(from) + 1, buf->length());
    if (cut > 0) {
      buf->remove(0, cut);
      heldFrom_ += static_cast<std::uint64_t>(cut);
    }
  }
  const char* added = text.c_str();
  // The cursor moves to the new end during the change, and the layout pass
  // that the change runs scrolls it into view: no second pass to scroll.
  mCursorToHint = buf->length() + static_cast<int>(std::strlen(added));
  display_insert_position_hint = 1;
  buf->append(added);
  mCursorToHint = kNoCursorHint;
}

void StoryView::replace(const std::string& text, std::uint64_t at) {
  Fl_Text_Buffer* buf = buffer();
  if (!buf) return;
  heldFrom_ = at;
  unpin();
  buf->text(text.c_str());
  buf->unselect();
  insert_position(0);
  show_insert_position();
}

void StoryView::resize(int x, int y, int w, int h) {
  watch(buffer());
  const Shape now{x, y, w, h, textfont(), textsize()};
  if (pinned_ && (mWrapMarginPix != pinnedMargin_ || !(now == laidOut_) || mHorizOffset != 0 ||
                  mHorizOffsetHint != 0))
    unpin();
  if (pinned_) {
    moveView();
    return;
  }
  const bool newLetters = laidOutOnce_ && (now.font != laidOut_.font || now.size != laidOut_.size);
  laidOut_ = now;
  laidOutOnce_ = true;
  Fl_Text_Display::resize(x, y, w, h);
  // The stock display counts the wrapped lines again only for a new width;
  // letters of another size wrap elsewhere too. Setting the wrap mode
  // counts them again and lays the text out once more.
  if (newLetters && buffer() && mContinuousWrap && mWrapMarginPix == 0) wrapAtBounds();
  // The scroll bar decides the width the text wraps at. Once it shows,
  // adding text cannot take it away (only a deletion can), so the margin can
  // be pinned to the width the text has just been wrapped at. Before that
  // the text is short and the stock layout cheap.
  if (buffer() && mContinuousWrap && mWrapMarginPix == 0 && mVScrollBar->visible() &&
      text_area.w > 0) {
    pinned_ = true;
    pinnedMargin_ = text_area.w;
    mWrapMarginPix = pinnedMargin_;
  }
}

// The display's layout pass, less what cannot have changed: the size, the
// letters and the scroll bars stay, the change to the buffer has already
// counted and laid out the lines it touched, and wrapped text is never
// scrolled sideways. What is left is moving the view where it was asked to
// go, keeping it filled, and bringing the cursor into view on request.
void StoryView::moveView() {
  if (mTopLineNumHint != mTopLineNum) scrollTo(mTopLineNumHint);
  if (mNBufferLines < mNVisibleLines || buffer()->length() == 0) {
    scrollTo(1);
  } else {
    while (mNVisibleLines >= 2 && mLineStarts[mNVisibleLines - 2] == -1 &&
           scrollTo(mTopLineNum - 1)) {
    }
  }
  if (display_insert_position_hint) scrollTo(insertLine());
  mTopLineNumHint = mTopLineNum;
  mHorizOffsetHint = mHorizOffset;
  display_insert_position_hint = 0;
  redraw();
  update_v_scrollbar();
}

// The display's own scroll, less the sideways part: it measures every line
// in view (twice) to limit a sideways offset that is always 0 here.
bool StoryView::scrollTo(int topLine) {
  topLine = std::max(1, std::min(topLine, mNBufferLines + 3 - mNVisibleLines));
  if (topLine == mTopLineNum) return false;
  offset_line_starts(topLine);
  damage(FL_DAMAGE_EXPOSE);
  return true;
}

// The top line that brings the cursor into view, as the display's
// display_insert finds it (which then scrolls there, sideways too).
int StoryView::insertLine() const {
  const int cursor = insert_position();
  if (cursor < mFirstChar) return mTopLineNum - count_lines(cursor, mFirstChar, false);
  if (mNVisibleLines >= 2 && mLineStarts[mNVisibleLines - 2] != -1) {
    const int lastChar = line_end(mLineStarts[mNVisibleLines - 2], true);
    if (cursor >= lastChar)
      return mTopLineNum +
             count_lines(lastChar - (wrap_uses_character(mLastChar) ? 0 : 1), cursor, false);
  }
  return mTopLineNum;
}

void StoryView::unpin() {
  if (!pinned_) return;
  pinned_ = false;
  if (mWrapMarginPix == pinnedMargin_) mWrapMarginPix = 0;
}

void StoryView::watch(Fl_Text_Buffer* buffer) {
  if (buffer == watched_) return;
  if (watched_) watched_->remove_predelete_callback(beforeDelete, this);
  watched_ = buffer;
  if (watched_) watched_->add_predelete_callback(beforeDelete, this);
  unpin();
}

void StoryView::beforeDelete(int, int nDeleted, void* self) {
  if (nDeleted > 0) static_cast<StoryView*>(self)->unpin();
}

}  // namespace mordavel

namespace mordavel {

void StoryView::onScroll(Fl_Widget* bar, void* self) {
  auto* view = static_cast<StoryView*>(self);
  if (view->stockScroll_) view->stockScroll_(bar, view);
  if (view->mTopLineNum == 1) view->bringBack();
}

void StoryView::bringBack() {
  Fl_Text_Buffer* buf = buffer();
  if (!buf || heldFrom_ == 0 || !source_) return;
  const std::uint64_t from = heldFrom_ > kBroughtBack ? heldFrom_ - kBroughtBack : 0;
  const std::optional<std::string> part = source_(from, static_cast<std::size_t>(heldFrom_ - from));
  // What cannot be read stays where it is; the view shows what it holds.
  if (!part || part->size() != heldFrom_ - from) return;
  // It begins with a line, unless it is the story's start.
  std::size_t skip = 0;
  if (from > 0) {
    const std::size_t newline = part->find('\n');
    if (newline != std::string::npos && newline + 1 < part->size()) skip = newline + 1;
  }
  const std::string older = part->substr(skip);
  const int top = mTopLineNum;
  // Laid out afresh: the lines in view are counted from the new start.
  unpin();
  buf->insert(0, older.c_str());
  heldFrom_ = from + skip;
  // The lines in view stay in view, below what came back.
  const int start = static_cast<int>(older.size());
  scroll(top + count_lines(0, start, true), 0);
  // Laying the text out again can land a line off: the line that was at
  // the top is put back there.
  for (int tries = 0; tries < 2 && mFirstChar != start; ++tries)
    scroll(mTopLineNum + (mFirstChar < start ? count_lines(mFirstChar, start, true)
                                             : -count_lines(start, mFirstChar, true)),
           0);
}

TextPieces StoryView::wholeStory() const {
  const Fl_Text_Buffer* buf = buffer();
  // What is told from now on is no part of it.
  const std::uint64_t end = heldFrom_ + static_cast<std::uint64_t>(buf ? buf->length() : 0);
  return [this, end, at = std::uint64_t{0}, piece = std::string()](
             std::string_view& next, std::string& error) mutable {
    piece.clear();
    if (at < end && at < heldFrom_) {
      const auto want = static_cast<std::size_t>(
          std::min<std::uint64_t>(kSavedPiece, std::min(heldFrom_, end) - at));
      std::optional<std::string> part = source_ ? source_(at, want) : std::nullopt;
      if (!part || part->size() != want) {
        error = "its older part could not be read.";
        return false;
      }
      piece = std::move(*part);
    } else if (at < end) {
      // The text held, in one piece (no more than holdAtMost's most).
      const Fl_Text_Buffer* held = buffer();
      if (!held || static_cast<std::uint64_t>(held->length()) < end - heldFrom_) {
        error = "its older part could not be read.";
        return false;
      }
      char* text = held->text();
      piece.assign(text + (at - heldFrom_), static_cast<std::size_t>(end - at));
      std::free(text);
    }
    at += piece.size();
    next = piece;
    return true;
  };
}

}  // namespace mordavel
