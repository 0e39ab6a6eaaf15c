// The room picture, read from a file the player may have replaced with
// anything: checked and bounded before it is decoded, decoded once, then
// cut and scaled to exactly the panel's size. No FLTK here, so the
// sanitizer build and the fuzzer run it as the window does.
#pragma once

#include <sys/types.h>

#include <algorithm>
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

// Where a picture goes as it is decoded: its rows from the top, each one
// `width` words 0xFFRRGGBB (opaque ARGB), the form a true-colour display
// takes as it is. When the decoding fails part way, the rows handed over
// so far count for nothing.
class PictureRows {
 public:
  virtual void row(int y, const std::uint32_t* words) = 0;

 protected:
  ~PictureRows() = default;
};

// A picture covering a panel, kept in memory: width * height words, row by
// row.
struct PanelPicture final : PictureRows {
  PanelPicture(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {}
  void row(int y, const std::uint32_t* words) override {
    std::copy(words, words + width, pixels.begin() + std::size_t(y) * width);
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

// Which file a path names, as far as telling it again goes.
struct PictureFileIdentity {
  int error = 0;  // errno of a failed stat; the rest is then zero
  mode_t mode = 0;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long mtimeSec = 0, mtimeNsec = 0;
  bool operator==(const PictureFileIdentity& o) const {
    return error == o.error && mode == o.mode && device == o.device && inode == o.inode &&
           size == o.size && mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec;
  }
};
PictureFileIdentity identifyPictureFile(const std::string& path);

// A picture file read whole, within the size bound.
struct PictureFileBytes {
  bool read = false;  // false: nothing to decode, for the reason in refusal
  // Empty when there is nothing at the path or only a folder (the rooms
  // without a picture name their folder).
  std::string refusal;
  std::vector<unsigned char> bytes;
};
PictureFileBytes readPictureFile(const std::string& path, const PictureFileIdentity& id);

// Loads the pictures of one panel, each file once per run, decoded into a
// Picture (a PictureRows made from the panel's width and height): asked
// again for the same path while the file is still the same one (device,
// inode, size, modification time), it answers from memory.
template <class Picture>
class PictureFiles {
 public:
  PictureFiles(int width, int height) : width_(width), height_(height) {}

  struct Outcome {
    std::shared_ptr<const Picture> picture;  // null when nothing is shown
    // Why a file that is there was refused; empty when shown, and when
    // there is nothing at the path or only a folder.
    std::string refusal;
    bool again = false;  // the same file as last time: nothing new to show or tell
  };

  // Never throws.
  Outcome load(const std::string& path) {
    try {
      const PictureFileIdentity id = identifyPictureFile(path);
      auto found = seen_.find(path);
      if (found != seen_.end() && found->second.first == id) {
        Outcome outcome = found->second.second;
        outcome.again = true;
        return outcome;
      }
      Outcome outcome;
      PictureFileBytes file = readPictureFile(path, id);
      outcome.refusal = file.refusal;
      if (file.read) {
        auto picture = std::make_shared<Picture>(width_, height_);
        if (decodePanelPicture(file.bytes.data(), file.bytes.size(), width_, height_, *picture,
                               &outcome.refusal))
          outcome.picture = std::move(picture);
      }
      seen_[path] = {id, outcome};
      return outcome;
    } catch (...) {
      Outcome outcome;
      outcome.refusal = "there is not enough memory to load it";
      return outcome;
    }
  }

 private:
  int width_, height_;
  std::map<std::string, std::pair<PictureFileIdentity, Outcome>> seen_;
};

using PanelPictureFiles = PictureFiles<PanelPicture>;

}  // namespace mordavel
