// The game window built in the test process itself, under the harness's
// Xvfb, where its widgets can be asked directly: the letters its fixed
// buttons' tooltips name, and how long the story's lines are as the window
// grows.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>

#include "app/chance.h"
#include "fltk/harness.h"
#include "ui/fltk/fltk_game.h"
#include "ui/fltk/fltk_game_window.h"
#include "ui/fltk/fltk_story_view.h"

namespace mordavel {
namespace {

using window_testing::waitFor;

class InProcessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = std::make_unique<FltkGame>(chance_);
    game_->newGame();
    window_ = dynamic_cast<GameWindow*>(Fl::first_window());
    ASSERT_NE(window_, nullptr);
    settle();
  }
  void TearDown() override { game_.reset(); }

  // Until the window has handled what it was sent and drawn it.
  void settle() {
    ASSERT_TRUE(waitFor([this] {
      Fl::wait(0.02);
      return window_->shown() && window_->damage() == 0;
    })) << "the window never settled";
  }

  void resize(int w, int h) {
    window_->resize(window_->x(), window_->y(), w, h);
    settle();
  }

  Chance chance_;
  std::unique_ptr<FltkGame> game_;
  GameWindow* window_ = nullptr;
};

TEST_F(InProcessWindow, EachFixedButtonsTooltipNamesItsLetter) {
  const std::map<std::string, std::string> expected = {
      {"Show Inventory", "Key: i"}, {"Consume", "Key: c"},           {"Show Stats", "Key: s"},
      {"Restart Game", "Key: r"},   {"Get Instructions", "Key: h"},  {"Visit mordavel.example.org", "Key: v"}};
  std::map<std::string, std::string> tips;
  for (int i = 0; i < window_->children(); ++i) {
    const auto* button = dynamic_cast<const Fl_Button*>(window_->child(i));
    if (button && button->label()) tips[button->label()] = button->tooltip() ? button->tooltip() : "";
  }
  for (const auto& [label, tip] : expected) EXPECT_EQ(tips[label], tip) << label;
  // The action buttons name no letter: their keys are their rows' digits.
  for (const char* action : {"Go East", "Examine Sword", "Take Sword"}) EXPECT_EQ(tips[action], "");
}

// The story's lines as the display wraps them, counted in characters; only
// the lines the display broke (the ones a paragraph ends are shorter by
// nature).
struct Measure {
  int longest = 0;
  double mean = 0;
  int lines = 0;
};
Measure measureLines(StoryView& story) {
  Measure m;
  const Fl_Text_Buffer& text = *story.buffer();
  long total = 0;
  for (int at = 0; at < text.length();) {
    const int end = story.line_end(at, true);
    if (end < text.length() && text.char_at(end) != '\n') {
      const int length = end - at;
      m.longest = std::max(m.longest, length);
      total += length;
      ++m.lines;
    }
    const int next = story.skip_lines(at, 1, true);
    if (next <= at) break;
    at = next;
  }
  m.mean = m.lines ? static_cast<double>(total) / m.lines : 0;
  return m;
}

TEST_F(InProcessWindow, TheStorysLinesKeepAReadableLengthAsTheWindowGrows) {
  StoryView& story = window_->story();
  const Measure opening = measureLines(story);
  EXPECT_EQ(story.textsize(), 10);  // 800 by 600: as it always was
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{1200, 900}, Size{1920, 1080}, Size{1024, 768}, Size{800, 600}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    resize(s.w, s.h);
    const Measure m = measureLines(story);
    std::cout << s.w << "x" << s.h << ": text size " << story.textsize() << ", " << m.lines
              << " broken lines, " << m.mean << " characters on average, " << m.longest
              << " at most (800x600: " << opening.mean << ", " << opening.longest << ")\n";
    EXPECT_LE(m.longest, 100);
    EXPECT_GE(m.mean, 60);
    // The end of the story stays in view.
    int x = 0, y = 0;
    EXPECT_TRUE(story.position_to_xy(story.buffer()->length(), &x, &y));
  }
  // Back at the opening size, everything as it was.
  EXPECT_EQ(story.textsize(), 10);
  const Measure back = measureLines(story);
  EXPECT_EQ(back.longest, opening.longest);
  EXPECT_EQ(back.lines, opening.lines);
}

}  // namespace
}  // namespace mordavel
