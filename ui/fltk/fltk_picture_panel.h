// The picture panel of the game window.
#pragma once

#include <FL/Fl_Widget.H>

#include <memory>
#include <string>

#include "picture/picture_file.h"

namespace mordavel {

class ShownPicture;

// Shows the room picture, which the loader cuts and scales to the panel's
// size; the loader also remembers every file it has read, so a restart
// shows the same picture without decoding it again.
class PicturePanel : public Fl_Widget {
 public:
  PicturePanel(int x, int y, int w, int h);
  ~PicturePanel() override;

  // False when the file cannot be shown; the panel then keeps what it had.
  bool showFile(const std::string& path);

 protected:
  void draw() override;

 private:
  std::unique_ptr<PictureFiles<ShownPicture>> files_;
  std::shared_ptr<const ShownPicture> shown_;
};

}  // namespace mordavel
