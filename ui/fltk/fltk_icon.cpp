#include "ui/fltk/fltk_icon.h"

#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>

#include <memory>
#include <vector>

namespace mordavel {

// The icons of data/icons/window, raw RGBA, compiled in by CMake so that a
// window started from anywhere has them.
struct EmbeddedIcon {
  const unsigned char* rgba;
  int side;
};
extern const EmbeddedIcon kWindowIcons[];
extern const int kWindowIconCount;

void giveDesktopIdentity(Fl_Window& window) {
  window.xclass(kWindowClass);
  std::vector<std::unique_ptr<Fl_RGB_Image>> images;
  std::vector<const Fl_RGB_Image*> icons;
  for (int i = 0; i < kWindowIconCount; ++i) {
    const EmbeddedIcon& icon = kWindowIcons[i];
    images.push_back(std::make_unique<Fl_RGB_Image>(icon.rgba, icon.side, icon.side, 4));
    icons.push_back(images.back().get());
  }
  // FLTK keeps copies of its own.
  window.icons(icons.data(), static_cast<int>(icons.size()));
}

}  // namespace mordavel
