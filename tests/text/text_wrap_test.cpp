// Wrapping for a terminal: lines break at spaces before words that would
// not fit, whatever pieces the text arrives in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/text/text_wrap.h"

namespace mordavel {
namespace {

// One wrapping scenario: the pieces go through a single wrapper in order at one width, and shown
// is everything it hands back, flush included.
struct Case {
  const char* name;
  std::vector<std::string> pieces;  // written one after the other, then flushed
  // A width of 0 leaves the text unwrapped, as the first case shows.
  std::size_t width;
  std::string shown;
};

TEST(LineWrapper, BreaksAtTheSpacesBeforeWordsThatWouldNotFit) {
  const Case cases[] = {
      {"no width: as it came", {"one two three four\n"}, 0, "one two three four\n"},
      {"short enough", {"one two\n"}, 7, "one two\n"},
      {"at words", {"one two three four five\n"}, 9, "one two\nthree\nfour five\n"},
      {"a word cut between pieces", {"You took the Swo", "rd.\n"}, 16, "You took the\nSword.\n"},
      {"a paragraph's opening spaces stay",
       {"  There is a Sword on the ground.\n"},
       12,
       "  There is a\nSword on the\nground.\n"},
      {"a word wider than the line stands alone",
       {"a verylongword b\n"},
       5,
       "a\nverylongword\nb\n"},
      {"each line starts afresh", {"abc\n", "abc def\n\n", "x\n"}, 7, "abc\nabc def\n\nx\n"},
      {"letters, not bytes", {"\xc3\xa9t\xc3\xa9 \xc3\xa0 l'\xc3\xa9t\xc3\xa9\n"}, 11,
       "\xc3\xa9t\xc3\xa9 \xc3\xa0 l'\xc3\xa9t\xc3\xa9\n"},
      {"the prompt keeps its space for what is typed",
       {"WHAT DO YOU WANT TO DO? "},
       30,
       "WHAT DO YOU WANT TO DO? "},
      {"the prompt's answer continues its line",
       {"WHAT DO YOU WANT TO DO? ", "Take Sword\n"},
       30,
       "WHAT DO YOU WANT TO DO? Take\nSword\n"},
      {"spaces that end a full line are dropped", {"abcde   \n"}, 5, "abcde\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh wrapper for each case, so no column position carries over from the case before.
    LineWrapper wrapper;
    std::string shown;
    // The wrapper keeps its place between calls, so "Swo" then "rd." still wrap as one word.
    for (const std::string& piece : c.pieces) shown += wrapper.wrap(piece, c.width);
    // flush hands back what is still pending, such as a prompt that ends without a newline.
    shown += wrapper.flush();
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(LineWrapper, AfterATypedLineTheNextTextStartsAtTheLeft) {
  LineWrapper wrapper;
  std::string shown = wrapper.wrap("WHAT DO YOU WANT TO DO? ", 30) + wrapper.flush();
  // The terminal echoed "1" and the Enter.
  wrapper.atLineStart();
  // Counted from the left, "You decide to go east, into" takes 27 columns, and " the" would make
  // 31, past 30, so the line breaks before it.
  shown += wrapper.wrap("You decide to go east, into the dark.\n", 30);
  EXPECT_EQ(shown, "WHAT DO YOU WANT TO DO? You decide to go east, into\nthe dark.\n");
}

}  // namespace
}  // namespace mordavel
