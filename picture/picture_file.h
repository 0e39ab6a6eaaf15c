// The room picture, read from a file the player may have replaced with
// anything: checked and bounded before it is decoded (here), its segments
// walked (picture_walk), decoded once (picture_decode), then cut and scaled
// to exactly the panel's size (picture_resample). No FLTK here, so the
// sanitizer build and the fuzzer run it as the window does.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_decode.h"

namespace mordavel {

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
    bool fromCache = false;  // the same file as last time: nothing new to show or tell
  };

  // Never throws.
  Outcome load(const std::string& path) {
    try {
      const PictureFileIdentity id = identifyPictureFile(path);
      auto found = seen_.find(path);
      if (found != seen_.end() && found->second.first == id) {
        Outcome outcome = found->second.second;
        outcome.fromCache = true;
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
