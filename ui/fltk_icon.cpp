#include "ui/fltk_icon.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>

#include <memory>
#include <vector>

namespace mordavel {

// The icons of data/icons, compiled in by CMake so that a window started
// from anywhere has them.
struct EmbeddedPng {
  const unsigned char* bytes;
  int size;
};
extern const EmbeddedPng kWindowIcons[];
extern const int kWindowIconCount;

void giveDesktopIdentity(Fl_Window& window) {
  window.xclass(kWindowClass);
  std::vector<std::unique_ptr<Fl_PNG_Image>> loaded;
  std::vector<const Fl_RGB_Image*> icons;
  for (int i = 0; i < kWindowIconCount; ++i) {
    auto png =
        std::make_unique<Fl_PNG_Image>("mordavel.png", kWindowIcons[i].bytes, kWindowIcons[i].size);
    if (png->fail() || png->w() <= 0) continue;
    icons.push_back(png.get());
    loaded.push_back(std::move(png));
  }
  // FLTK keeps copies of its own.
  if (!icons.empty()) window.icons(icons.data(), static_cast<int>(icons.size()));
}

}  // namespace mordavel
