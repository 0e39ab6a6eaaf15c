// Decoding a JPEG held in memory with libjpeg, after the walk over its
// segments has held it to the limits, and resampled to the panel as its
// rows come. No FLTK here, so the sanitizer build and the fuzzer run it as
// the window does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_limits.h"

namespace mordavel {

// Where a picture goes as it is decoded: its rows from the top, each one
// `width` pixels 0xFFRRGGBB (opaque ARGB), the form a true-colour display
// takes as it is. When the decoding fails part way, the rows handed over
// so far count for nothing.
class PictureRows {
 public:
  virtual void row(int y, const std::uint32_t* pixels) = 0;

 protected:
  ~PictureRows() = default;
};

// A picture covering a panel, kept in memory: width * height pixels, row
// by row.
struct PanelPicture final : PictureRows {
  PanelPicture(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {}
  void row(int y, const std::uint32_t* line) override {
    std::copy(line, line + width, pixels.begin() + std::size_t(y) * width);
  }
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

// Decodes the JPEG held in `bytes` to exactly width by height: scaled
// uniformly by the larger of the two ratios, centred, the overflow cut.
// Returns false, with the reason in *why, when the bytes are not a JPEG
// within the limits above or do not decode completely. Never throws.
bool decodePanelPicture(const unsigned char* bytes, std::size_t size, int width, int height,
                        PictureRows& into, std::string* why);
// The same, into memory; null when it fails.
std::unique_ptr<PanelPicture> decodePanelPicture(const unsigned char* bytes, std::size_t size,
                                                 int width, int height, std::string* why);

}  // namespace mordavel
