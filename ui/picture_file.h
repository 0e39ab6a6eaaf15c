// The room picture, read from a file the player may have replaced with
// anything: checked and bounded before it is decoded, decoded once, then
// cut and scaled to exactly the panel's size. No FLTK here, so the
// sanitizer build and the fuzzer run it as the window does.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mordavel {

// What a picture may be: far above the panel, far below what hurts.
constexpr std::size_t kPictureMaxFileBytes = std::size_t{32} << 20;
constexpr int kPictureMaxSide = 8192;
constexpr long kPictureMaxPixels = 40'000'000;
// A progressive picture is held whole while it decodes and every scan
// walks all of it: bound both.
constexpr int kPictureMaxScans = 32;
constexpr long kPictureMaxDecoderBytes = 160L << 20;

// A picture covering a panel: width * height pixels, row by row, each one
// word 0xFFRRGGBB (opaque ARGB), the form a true-colour display takes as
// it is.
struct PanelPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Decodes the JPEG held in `bytes` to exactly width by height: scaled
// uniformly by the larger of the two ratios, centred, the overflow cut.
// Returns null, with the reason in *why, when the bytes are not a JPEG
// within the limits above or do not decode completely. Never throws.
std::unique_ptr<PanelPicture> decodePanelPicture(const unsigned char* bytes, std::size_t size,
                                                 int width, int height, std::string* why);

// Loads the pictures of one panel, each file once per run: asked again for
// the same path while the file is still the same one (device, inode, size,
// modification time), it answers from memory.
class PanelPictureFiles {
 public:
  PanelPictureFiles(int width, int height) : width_(width), height_(height) {}

  struct Outcome {
    std::shared_ptr<const PanelPicture> picture;  // null when nothing is shown
    // Why a file that is there was refused; empty when shown, and when
    // there is nothing at the path or only a folder (the rooms without a
    // picture name their folder).
    std::string refusal;
    bool again = false;  // the same file as last time: nothing new to show or tell
  };
  // Never throws.
  Outcome load(const std::string& path);

 private:
  struct Identity {
    int error = 0;  // errno of a failed stat; the rest is then zero
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const Identity& o) const {
      return error == o.error && device == o.device && inode == o.inode && size == o.size &&
             mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec;
    }
  };
  Outcome loadFresh(const std::string& path, const Identity& id, mode_t mode);

  int width_, height_;
  std::map<std::string, std::pair<Identity, Outcome>> seen_;
};

}  // namespace mordavel
