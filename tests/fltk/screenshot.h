// Screenshots of a window and the pixel checks the window tests make on
// them, in the window's own coordinates.
#pragma once

#include <ostream>
#include <string>

namespace mordavel::window_testing {

// A box in a window's client coordinates.
struct Rect {
  int x, y, w, h;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.w << "x" << r.h << " at " << r.x << "," << r.y;
}

// The folder in the build that keeps the screenshots.
const std::string& shotsDir();

// A screenshot of a window, kept as a PNG in the build folder (for the eye
// when a test fails) and read back as RGB for sampling.
class Screenshot {
 public:
  Screenshot(const std::string& window, const std::string& name);

  bool ok() const;
  // 0xRRGGBB.
  unsigned pixel(int x, int y) const;
  // The window's plain background, beside the bottom button row, which
  // keeps to the window's bottom right corner however large it grows.
  unsigned background() const { return pixel(width_ - 4, height_ - 10); }
  bool plain(const Rect& r) const;
  // A button is drawn with a raised frame on its very edges, and the rows
  // of buttons are apart, so the lines just above and below it are plain.
  bool buttonAt(const Rect& r) const;
  bool same(const Screenshot& other, const Rect& r) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int width_ = 0, height_ = 0;
  std::string rgb_;
};

// The text of a text area as drawn: the rows of a screenshot, inside the
// area's frame and left of its scrollbar, that hold anything but the white
// page.
struct Ink {
  int first = -1, last = -1;  // rows of the lowest line of text
};
Ink lowestLine(const Screenshot& shot, const Rect& area);
// Whether two lowest lines are drawn alike, pixel for pixel, wherever they
// stand: the same text at the same size.
bool sameLine(const Screenshot& a, const Ink& la, const Screenshot& b, const Ink& lb,
              const Rect& area);

}  // namespace mordavel::window_testing
