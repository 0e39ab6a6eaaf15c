#include "ui/fltk_picture_panel.h"

#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>

namespace mordavel {

namespace {

// True when the display takes the picture's words (0xFFRRGGBB) as its own
// pixels: a true-colour visual with 8 bits a colour in the usual places,
// 32 bits a pixel, which is what nearly every X server offers. One display
// a run: asked once.
bool displayTakesWords() {
  static const bool takes = [] {
    const XVisualInfo& v = *fl_visual;
    if (v.c_class != TrueColor || v.red_mask != 0xFF0000 || v.green_mask != 0xFF00 ||
        v.blue_mask != 0xFF || (v.depth != 24 && v.depth != 32))
      return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(fl_display, &count);
    bool words = false;
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == v.depth) words = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return words;
  }();
  return takes;
}

// Puts the part of the picture at (sx, sy), w by h, at (x, y) of the window
// being drawn, straight from the picture's own words (Xlib swaps the bytes
// itself for a server of the other byte order).
void putWords(const PanelPicture& picture, int sx, int sy, int x, int y, int w, int h) {
  XImage image{};
  image.width = picture.width;
  image.height = picture.height;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(picture.pixels.data()));
  image.byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = fl_visual->depth;
  image.bytes_per_line = picture.width * 4;
  image.bits_per_pixel = 32;
  image.red_mask = fl_visual->red_mask;
  image.green_mask = fl_visual->green_mask;
  image.blue_mask = fl_visual->blue_mask;
  if (!XInitImage(&image)) return;
  XPutImage(fl_display, fl_window, fl_gc, &image, sx, sy, x, y, w, h);
}

}  // namespace

PicturePanel::PicturePanel(int x, int y, int w, int h) : Fl_Widget(x, y, w, h), files_(w, h) {
  box(FL_NO_BOX);
}

PicturePanel::~PicturePanel() = default;

bool PicturePanel::showFile(const std::string& path) {
  const PanelPictureFiles::Outcome outcome = files_.load(path);
  if (!outcome.refusal.empty() && !outcome.again)
    std::fprintf(stderr, "mordavel: the picture %s is not shown: %s\n", path.c_str(),
                 outcome.refusal.c_str());
  if (!outcome.picture) return false;
  if (outcome.picture != shown_) {
    shown_ = outcome.picture;
    image_.reset();
    rgb_.clear();
    redraw();
  }
  return true;
}

void PicturePanel::draw() {
  fl_push_clip(x(), y(), w(), h());
  const PanelPicture* picture = shown_.get();
  if (!picture || picture->width < w() || picture->height < h()) {
    fl_color(parent() ? parent()->color() : color());
    fl_rectf(x(), y(), w(), h());
  }
  if (picture) {
    // Centred; the loader makes it exactly the panel's size.
    const int sx = std::max(0, (picture->width - w()) / 2);
    const int sy = std::max(0, (picture->height - h()) / 2);
    const int dx = std::max(0, (w() - picture->width) / 2);
    const int dy = std::max(0, (h() - picture->height) / 2);
    const int cw = std::min(w(), picture->width), ch = std::min(h(), picture->height);
    if (displayTakesWords()) {
      putWords(*picture, sx, sy, x() + dx, y() + dy, cw, ch);
    } else {
      if (!image_) {
        rgb_.resize(picture->pixels.size() * 3);
        unsigned char* out = rgb_.data();
        for (const std::uint32_t word : picture->pixels) {
          *out++ = (word >> 16) & 0xFF;
          *out++ = (word >> 8) & 0xFF;
          *out++ = word & 0xFF;
        }
        // The image only points at the bytes; rgb_ keeps them.
        image_ = std::make_unique<Fl_RGB_Image>(rgb_.data(), picture->width, picture->height, 3);
      }
      image_->draw(x() + dx, y() + dy, cw, ch, sx, sy);
    }
  }
  fl_pop_clip();
}

}  // namespace mordavel
