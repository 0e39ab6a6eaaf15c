// The picture panel of the game window.
#pragma once

#include <FL/Fl_Widget.H>

#include <memory>
#include <string>
#include <vector>

#include "ui/picture_file.h"

class Fl_RGB_Image;

namespace mordavel {

// Shows the room picture, which the loader has already cut and scaled to
// the panel's size; the loader also remembers every file it has read, so a
// restart shows the same picture without decoding it again.
class PicturePanel : public Fl_Widget {
 public:
  PicturePanel(int x, int y, int w, int h);
  ~PicturePanel() override;

  // False when the file cannot be shown; the panel then keeps what it had.
  bool showFile(const std::string& path);

 protected:
  void draw() override;

 private:
  PanelPictureFiles files_;
  std::shared_ptr<const PanelPicture> shown_;
  // For a display that does not take the picture's words as they are: the
  // picture as RGB bytes, drawn by FLTK, made the first time it is needed.
  std::vector<unsigned char> rgb_;
  std::unique_ptr<Fl_RGB_Image> image_;
};

}  // namespace mordavel
