// Word wrapping for a terminal: long story lines break at spaces so that a
// screen reader's line review and a narrow terminal never split a word.
// Only what the terminal shows is wrapped; the transcript and a pipe get
// the story's own bytes.
#pragma once

#include <cstddef>
#include <string>

namespace mordavel {

class LineWrapper {
 public:
  // What to write now for text, with a line break in place of the spaces
  // before each word that would not fit in width columns (0: no wrapping).
  // The spaces and the word at text's end are held back until the next
  // text or flush(), since the next text may carry on that word.
  std::string wrap(const std::string& text, std::size_t width);
  // What is held back, wrapped at the last width given.
  std::string flush();
  // The cursor went to the start of a line without us (the terminal's echo
  // of a typed line).
  void atLineStart();

 private:
  void placeWord(std::string& out, std::size_t width);
  void placeSpaces(std::string& out, std::size_t width);

  std::size_t column_ = 0;  // of what was written, in characters
  std::size_t width_ = 0;   // as last given
  std::string spaces_, word_;
};

// How many characters a terminal shows for UTF-8 text (one a code point).
std::size_t columnsOf(const std::string& text);

}  // namespace mordavel
