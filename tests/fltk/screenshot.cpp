/*
 * Captures a named X window with ImageMagick's import into a PNG under the shared shots folder,
 * reads its size with identify and its pixels as raw 8-bit RGB with convert, then answers pixel
 * questions on those bytes. plain, buttonAt and same test rectangles against the window's
 * background or another shot. lowestLine finds the bottom line of text in a text area, and
 * sameLine compares two such lines pixel for pixel.
 */
#include "fltk/screenshot.h"

#include <filesystem>
#include <sstream>

#include "fltk/harness.h"

namespace mordavel::window_testing {

const std::string& shotsDir() {
  // The lambda runs on the first call only, so the folder exists before any shot is written.
  static const std::string dir = [] {
    std::filesystem::create_directories(MORDAVEL_SHOTS_DIR);
    return std::string(MORDAVEL_SHOTS_DIR);
  }();
  return dir;
}

Screenshot::Screenshot(const std::string& window, const std::string& name) {
  path_ = shotsDir() + "/" + name + ".png";
  run({"import", "-window", window, path_});
  const std::string size = run({"identify", "-format", "%w %h", path_});
  // If identify prints nothing, width and height stay 0 and ok() is false.
  std::istringstream(size) >> width_ >> height_;
  rgb_ = run({"convert", path_, "-depth", "8", "rgb:-"});
}

bool Screenshot::ok() const {
  // An 800x600 shot must hold 800*600*3 = 1,440,000 bytes.
  return width_ > 0 && rgb_.size() == static_cast<std::size_t>(width_) * height_ * 3;
}

unsigned Screenshot::pixel(int x, int y) const {
  // Row-major, three bytes a pixel: (10,2) in an 800-wide shot starts at byte (2*800+10)*3 = 4830.
  const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return (static_cast<unsigned char>(rgb_[at]) << 16) |
         (static_cast<unsigned char>(rgb_[at + 1]) << 8) |
         static_cast<unsigned char>(rgb_[at + 2]);
}

bool Screenshot::plain(const Rect& r) const {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (pixel(x, y) != background()) return false;
  return true;
}

bool Screenshot::buttonAt(const Rect& r) const {
  const int mid = r.cx();
  // Edge midpoints must be drawn, the rows just outside must be background, and the inside, 2
  // pixels in, must not be plain.
  return pixel(mid, r.y) != background() && pixel(mid, r.y + r.h - 1) != background() &&
         pixel(r.x, r.cy()) != background() && pixel(r.x + r.w - 1, r.cy()) != background() &&
         pixel(mid, r.y - 1) == background() && pixel(mid, r.y + r.h) == background() &&
         !plain({r.x + 2, r.y + 2, r.w - 4, r.h - 4});
}

bool Screenshot::same(const Screenshot& other, const Rect& r) const {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (pixel(x, y) != other.pixel(x, y)) return false;
  return true;
}

namespace {
constexpr int kScrollbar = 20;
}  // namespace

Ink lowestLine(const Screenshot& shot, const Rect& area) {
  auto inked = [&](int y) {
    // Skips 3 pixels of frame on the left and the scrollbar's 20 on the right.
    for (int x = area.x + 3; x < area.x + area.w - kScrollbar; ++x)
      if (shot.pixel(x, y) != 0xFFFFFF) return true;
    return false;
  };
  Ink ink;
  // Scans up from 3 rows above the bottom to the first inked row, then on to the blank row above
  // that line.
  int y = area.y + area.h - 3;
  while (y > area.y + 2 && !inked(y)) --y;
  ink.last = y;
  while (y > area.y + 2 && inked(y)) --y;
  ink.first = y + 1;
  return ink;
}

bool sameLine(const Screenshot& a, const Ink& la, const Screenshot& b, const Ink& lb,
              const Rect& area) {
  // Lines of different heights can never match.
  if (la.last - la.first != lb.last - lb.first) return false;
  for (int dy = 0; dy <= la.last - la.first; ++dy)
    for (int x = area.x + 3; x < area.x + area.w - kScrollbar; ++x)
      if (a.pixel(x, la.first + dy) != b.pixel(x, lb.first + dy)) return false;
  return true;
}

}  // namespace mordavel::window_testing
