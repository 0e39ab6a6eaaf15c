// The story view beside FLTK's stock text display in one real window:
// fed the same text (the stock display the stock way, the view the way the
// game feeds it), the two must show the same pixels at the end of a long
// story, scrolled back, after a zoom and after a resize, and select all and
// copy must give the story's text. Held by its end, the view brings the
// older story back when it is scrolled to its top.
// The harness comes first: Xlib's macros would break GoogleTest's headers.
#include "fltk/harness.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <optional>

#include "ui/fltk/fltk_story_view.h"

using namespace mordavel;
using namespace mordavel::window_testing;

namespace {

constexpr int kPress = 200;  // about what one press adds to the story

// A story of the given length that wraps like the game's: paragraphs,
// prompts left open at the end of a line, and now and then a word too long
// for one line.
std::string storyText(std::size_t bytes) {
  static const char* const words[] = {
      "the", "castle", "door", "you", "stand", "in", "a", "dark", "and", "gloomy", "hallway",
      "dragon", "sword", "of", "crumbles", "plaster", "ghost", "elixir", "WHAT", "DO", "YOU",
      "armour,", "food.", "north", "south.", "glimpse", "secret", "herb", "garden", "decay"};
  std::string text;
  unsigned state = 12345;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  while (text.size() < bytes) {
    const unsigned pick = next(100);
    if (pick < 3)
      text += "\n\n";
    else if (pick < 5)
      text += "\nWHAT DO YOU WANT TO DO? ";
    else if (pick < 6)
      text += std::string(70 + next(40), 'A' + next(26)) + " ";
    else
      text += std::string(words[next(sizeof words / sizeof *words)]) + " ";
  }
  text.resize(bytes);
  return text;
}

// The pixels of a widget's box, read back from the window on screen.
struct Pixels {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

class SideBySide : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<Fl_Double_Window>(0, 0, 800, 600, "story view");
    stock_ = new Fl_Text_Display(4, 4, 396, 596);
    stock_->buffer(&stockText_);
    stock_->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
    stock_->textsize(10);
    view_ = new StoryView(404, 4, 396, 596);
    view_->buffer(&viewText_);
    view_->textsize(10);
    window_->end();
    window_->show();
    // FLTK draws a new window only once the server has exposed it, and
    // keeps its damage until then: wait until it has been drawn.
    ASSERT_TRUE(waitFor([this] {
      Fl::wait(0.02);
      return window_->shown() && window_->damage() == 0;
    })) << "the test window never showed";
  }

  void TearDown() override {
    window_.reset();  // the displays let go of their buffers before those go
  }

  // What the stock display needs to add text and keep the end in view.
  void stockAppend(const std::string& text) {
    stockText_.append(text.c_str());
    stock_->insert_position(stockText_.length());
    stock_->show_insert_position();
  }
  void stockSet(const std::string& text) {
    stockText_.text(text.c_str());
    stock_->insert_position(stockText_.length());
    stock_->show_insert_position();
  }
  void bothAppend(const std::string& text) {
    stockAppend(text);
    view_->append(text);
  }

  Pixels read(Fl_Widget& widget) {
    Fl::flush();
    XSync(fl_display, False);
    window_->make_current();
    Pixels p{widget.w(), widget.h(), {}};
    unsigned char* data = fl_read_image(nullptr, widget.x(), widget.y(), p.w, p.h);
    if (data) p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
    delete[] data;
    return p;
  }

  static void save(const Pixels& p, const std::string& name) {
    std::ofstream out(shotsDir() + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << p.w << " " << p.h << "\n255\n";
    out.write(reinterpret_cast<const char*>(p.rgb.data()), static_cast<long>(p.rgb.size()));
  }

  // Both boxes the same, pixel for pixel; otherwise both are saved and the
  // first differing pixel named.
  ::testing::AssertionResult sameOnScreen(const std::string& when) {
    const Pixels stock = read(*stock_), view = read(*view_);
    if (stock.rgb.empty() || stock.rgb.size() != view.rgb.size())
      return ::testing::AssertionFailure() << when << ": the window could not be read back";
    for (std::size_t i = 0; i < stock.rgb.size(); ++i) {
      if (stock.rgb[i] == view.rgb[i]) continue;
      const std::string name = "story_view " + when;
      save(stock, name + " stock");
      save(view, name + " view");
      const std::size_t pixel = i / 3;
      return ::testing::AssertionFailure()
             << when << ": first difference at x=" << pixel % stock.w << " y=" << pixel / stock.w
             << " of the story area (both saved in " << shotsDir() << ")";
    }
    // A blank pair would prove nothing.
    for (std::size_t i = 3; i < view.rgb.size(); ++i)
      if (view.rgb[i] != view.rgb[i % 3]) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << when << ": the story area is blank";
  }

  // Ctrl+a and ctrl+c in the view, sent by xdotool, and the clipboard read
  // by xclip, while this process serves the events and the selection.
  std::string copiedByThePlayer() {
    const std::string id = std::to_string(fl_xid(window_.get()));
    serveWhile({"xdotool", "mousemove", "--window", id, "600", "300", "click", "1", "key",
                "--clearmodifiers", "ctrl+a", "ctrl+c"});
    return serveWhile({"xclip", "-o", "-selection", "clipboard"});
  }

  // What the view holds (FLTK hands over a copy for us to free).
  std::string held() const {
    char* text = viewText_.text();
    std::string out(text);
    std::free(text);
    return out;
  }

  std::string serveWhile(const std::vector<std::string>& args) {
    auto out = std::async(std::launch::async, [args] { return run(args); });
    while (out.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) Fl::wait(0.01);
    Fl::flush();
    return out.get();
  }

  std::unique_ptr<Fl_Double_Window> window_;
  Fl_Text_Buffer stockText_, viewText_;
  Fl_Text_Display* stock_ = nullptr;
  StoryView* view_ = nullptr;
};

class StoryViewAtLength : public SideBySide, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StoryViewAtLength, ShowsWhatTheStockDisplayShows) {
  const std::size_t length = GetParam();
  const std::string text = storyText(length + 40 * kPress);
  const std::string label = std::to_string(length / 1000) + " KB";

  // Both get the story in one piece and then press by press over the last
  // stretch (a short story from its start, through the scroll bar's coming).
  const std::size_t grown = std::min<std::size_t>(length, 100 * kPress);
  stockSet(text.substr(0, length - grown));
  view_->replace(text.substr(0, length - grown));
  for (std::size_t at = length - grown; at < length; at += kPress)
    bothAppend(text.substr(at, std::min<std::size_t>(kPress, length - at)));
  ASSERT_EQ(held(), text.substr(0, length));
  EXPECT_TRUE(view_->pinned()) << "the view still counts the whole story on every append";
  EXPECT_TRUE(sameOnScreen(label + " at the end"));

  // Scrolled back to the start, and to the middle.
  stock_->scroll(1, 0);
  view_->scroll(1, 0);
  EXPECT_TRUE(sameOnScreen(label + " scrolled to the top"));
  const int middle = stock_->count_lines(0, static_cast<int>(length / 2), true);
  stock_->scroll(middle, 0);
  view_->scroll(middle, 0);
  EXPECT_TRUE(sameOnScreen(label + " scrolled to the middle"));

  // A press brings the end back into view.
  std::size_t at = length;
  bothAppend(text.substr(at, kPress));
  at += kPress;
  EXPECT_TRUE(sameOnScreen(label + " after a press while scrolled back"));

  // A zoom: the view is told its new text size and laid out at the same
  // place, as the window does; the stock display needs its wrap mode set
  // again to count its lines anew. Then the display grows and shrinks.
  using Change = std::function<void(Fl_Text_Display&)>;
  auto zoomTo = [](int size) -> Change {
    return [size](Fl_Text_Display& d) {
      d.textsize(size);
      d.resize(d.x(), d.y(), d.w(), d.h());
      d.insert_position(d.buffer()->length());
      d.show_insert_position();
    };
  };
  auto stockZoomTo = [&zoomTo](int size) -> Change {
    return [size, &zoomTo](Fl_Text_Display& d) {
      d.textsize(size);
      d.wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
      zoomTo(size)(d);
    };
  };
  auto resizeBy = [](int dw, int dh) -> Change {
    return [dw, dh](Fl_Text_Display& d) { d.resize(d.x(), d.y(), d.w() + dw, d.h() + dh); };
  };
  struct Step {
    const char* name;
    Change stock, view;
  };
  const Step steps[] = {
      {"zoomed in", stockZoomTo(14), zoomTo(14)},
      {"zoomed out", stockZoomTo(10), zoomTo(10)},
      {"narrowed", resizeBy(-100, -150), resizeBy(-100, -150)},
      {"widened again", resizeBy(100, 150), resizeBy(100, 150)},
  };
  for (const Step& step : steps) {
    step.stock(*stock_);
    step.view(*view_);
    window_->redraw();
    EXPECT_TRUE(sameOnScreen(label + " " + step.name));
    for (int press = 0; press < 8; ++press, at += kPress) bothAppend(text.substr(at, kPress));
    EXPECT_TRUE(sameOnScreen(label + " " + step.name + " then pressed"));
  }
  EXPECT_TRUE(view_->pinned());

  EXPECT_EQ(copiedByThePlayer(), text.substr(0, at));
}

std::vector<std::size_t> lengths() {
  std::vector<std::size_t> sizes = {10'000, 1'000'000};
  // The benchmark script adds the longest story (too slow for every run of
  // the suite: the stock display's side is what takes the time).
  if (const char* big = getenv("MORDAVEL_STORY_VIEW_4MB"); big && *big == '1')
    sizes.push_back(4'000'000);
  return sizes;
}

INSTANTIATE_TEST_SUITE_P(Story, StoryViewAtLength, ::testing::ValuesIn(lengths()),
                         [](const auto& test) { return std::to_string(test.param / 1000) + "KB"; });

TEST_F(SideBySide, ReplacingTheStoryShowsItsTopAndLaysItOutAfresh) {
  const std::string first = storyText(300'000), second = storyText(20'000);
  stockSet(first);
  stockAppend(std::string(kPress, 'x'));
  view_->replace(first);
  view_->append(std::string(kPress, 'x'));
  ASSERT_TRUE(view_->pinned());
  view_->replace(second);
  stockText_.text(second.c_str());
  stockText_.unselect();
  stock_->insert_position(0);
  stock_->show_insert_position();
  EXPECT_TRUE(sameOnScreen("replaced"));
  for (int press = 0; press < 5; ++press) bothAppend(second.substr(press * kPress, kPress));
  EXPECT_TRUE(sameOnScreen("replaced then pressed"));
}

}  // namespace

namespace {

// All the pieces of the whole story, as a save takes them: nothing when
// one cannot be read.
std::optional<std::string> allOf(const TextPieces& pieces) {
  std::string story, error;
  for (;;) {
    std::string_view piece;
    if (!pieces(piece, error)) return std::nullopt;
    if (piece.empty()) return story;
    EXPECT_LE(piece.size(), StoryView::kSavedPiece);
    story += piece;
  }
}

// The story held by its end, as the game window holds a lifetime's.
class HeldByItsEnd : public SideBySide {
 protected:
  static constexpr int kMost = 64 << 10, kKept = 32 << 10;

  void SetUp() override {
    SideBySide::SetUp();
    view_->holdAtMost(kMost, kKept);
    view_->storyFrom([this](std::uint64_t at, std::size_t length) -> std::optional<std::string> {
      if (failing_) return std::nullopt;
      return story_.substr(static_cast<std::size_t>(at), length);
    });
    for (std::size_t at = 0; at < story_.size(); at += kPress) view_->append(story_.substr(at, kPress));
  }

  // Scrolls to the top of what the view holds, as the scroll bar does
  // when the player drags it there.
  void scrollToTheTop() {
    for (int i = 0; i < view_->children(); ++i) {
      auto* bar = dynamic_cast<Fl_Scrollbar*>(view_->child(i));
      if (!bar || bar->type() != FL_VERTICAL) continue;
      bar->value(static_cast<int>(bar->minimum()));
      bar->do_callback();
    }
  }

  const std::string story_ = storyText(400'000);
  bool failing_ = false;
};

TEST_F(HeldByItsEnd, TheOlderStoryComesBackAtTheTopWithTheSameLinesInView) {
  ASSERT_LE(viewText_.length(), kMost);
  EXPECT_EQ(view_->heldFrom() + static_cast<std::uint64_t>(viewText_.length()), story_.size());
  EXPECT_EQ(held(), story_.substr(view_->heldFrom()));
  EXPECT_EQ(story_[view_->heldFrom() - 1], '\n');
  EXPECT_EQ(allOf(view_->wholeStory()), story_);

  // What cannot be read stays where it is.
  failing_ = true;
  const std::uint64_t from = view_->heldFrom();
  scrollToTheTop();
  EXPECT_EQ(view_->heldFrom(), from);
  EXPECT_EQ(allOf(view_->wholeStory()), std::nullopt);
  failing_ = false;

  int backs = 0;
  while (view_->heldFrom() > 0 && backs++ < 20) {
    const std::uint64_t before = view_->heldFrom();
    scrollToTheTop();
    ASSERT_LT(view_->heldFrom(), before);
    EXPECT_EQ(held(), story_.substr(view_->heldFrom()));
    // The line that was at the top still is, below what came back.
    const int was = static_cast<int>(before - view_->heldFrom());
    int x = 0, y = 0;
    EXPECT_NE(view_->position_to_xy(was, &x, &y), 0) << "scrolled away from where the player was";
    EXPECT_EQ(view_->position_to_xy(was - 1, &x, &y), 0) << "the line before shows too";
  }
  EXPECT_EQ(held(), story_);

  // The next press lets the head go again, and brings the end into view.
  // The pieces asked for before it give the story as it stood then.
  const TextPieces before = view_->wholeStory();
  view_->append("\nWHAT DO YOU WANT TO DO? ");
  EXPECT_LE(viewText_.length(), kMost);
  EXPECT_GT(view_->heldFrom(), 0u);
  EXPECT_EQ(allOf(before), story_);
  EXPECT_EQ(allOf(view_->wholeStory()), story_ + "\nWHAT DO YOU WANT TO DO? ");
}

}  // namespace
