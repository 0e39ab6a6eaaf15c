// The picture panel of the game window.
#pragma once

#include <FL/Fl_Widget.H>

#include <memory>
#include <string>

#include "castle/castle_map.h"
#include "picture/picture_file.h"

namespace mordavel {

class ShownPicture;

// Shows the room picture, which the loader cuts and scales to the panel's
// size; the loader also remembers every file it has read, so a restart
// shows the same picture without decoding it again. Or, in its place, the
// map of the castle.
class PicturePanel : public Fl_Widget {
 public:
  PicturePanel(int x, int y, int w, int h);
  ~PicturePanel() override;

  // False when the file cannot be shown; the panel then keeps what it had.
  bool showFile(const std::string& path);

  // The map in place of the picture, its names at textSize at most; again
  // to show it as it is now.
  void showMap(CastleMap map, int textSize);
  // The picture back.
  void showPicture();
  bool showingMap() const { return showingMap_; }

 protected:
  void draw() override;

 private:
  std::unique_ptr<PictureFiles<ShownPicture>> files_;
  std::shared_ptr<const ShownPicture> shown_;
  bool showingMap_ = false;
  CastleMap map_;
  int mapTextSize_ = 0;
};

}  // namespace mordavel
