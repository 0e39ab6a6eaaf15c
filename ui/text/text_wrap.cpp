#include "ui/text/text_wrap.h"

namespace mordavel {

std::size_t columnsOf(const std::string& text) {
  std::size_t columns = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  return columns;
}

void LineWrapper::placeWord(std::string& out, std::size_t width) {
  // Before a word, its spaces, or a line break instead of them when it does
  // not fit after a word on this line.
  const std::size_t wide = columnsOf(word_);
  if (width > 0 && column_ > 0 && column_ + spaces_.size() + wide > width) {
    out += '\n';
    column_ = 0;
  } else {
    out += spaces_;
    column_ += spaces_.size();
  }
  out += word_;
  column_ += wide;
  spaces_.clear();
  word_.clear();
}

void LineWrapper::placeSpaces(std::string& out, std::size_t width) {
  // Spaces that end a line are kept as long as they fit on it.
  if (width == 0 || column_ + spaces_.size() <= width) {
    out += spaces_;
    column_ += spaces_.size();
  }
  spaces_.clear();
}

std::string LineWrapper::wrap(const std::string& text, std::size_t width) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      if (!word_.empty()) placeWord(out, width);
      placeSpaces(out, width);
      out += '\n';
      column_ = 0;
    } else if (c == ' ') {
      if (!word_.empty()) placeWord(out, width);
      spaces_ += c;
    } else {
      word_ += c;
    }
  }
  width_ = width;
  return out;
}

std::string LineWrapper::flush() {
  std::string out;
  if (!word_.empty()) placeWord(out, width_);
  placeSpaces(out, width_);
  return out;
}

void LineWrapper::atLineStart() { column_ = 0; }

}  // namespace mordavel
