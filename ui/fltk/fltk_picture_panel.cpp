#include "ui/fltk/fltk_picture_panel.h"

#include "ui/fltk/fltk_map_drawing.h"

#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mordavel {

namespace {

// True when the display takes the picture's words (0xFFRRGGBB) as its own
// pixels: a true-colour visual with 8 bits a colour in the usual places,
// 32 bits a pixel, which is what nearly every X server offers. One display
// a run: asked once.
bool displayTakesWords() {
  static const bool takes = [] {
    fl_open_display();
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

}  // namespace

// A picture as the panel keeps it. Where the display takes the picture's
// words as they are, each row goes to a pixmap in the X server as soon as
// it is decoded, and the game keeps no copy of its own; elsewhere the rows
// are kept as RGB bytes, which FLTK converts for the display.
class ShownPicture final : public PictureRows {
 public:
  ShownPicture(int width, int height) : width_(width), height_(height) {
    if (width > 0 && height > 0 && displayTakesWords()) {
      pixmap_ = XCreatePixmap(fl_display, RootWindow(fl_display, fl_screen), width, height,
                              fl_visual->depth);
      gc_ = XCreateGC(fl_display, pixmap_, 0, nullptr);
      // One row of words, put as it is (Xlib swaps the bytes itself for a
      // server of the other byte order).
      row_.width = width;
      row_.height = 1;
      row_.format = ZPixmap;
      row_.byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
      row_.bitmap_unit = 32;
      row_.bitmap_bit_order = row_.byte_order;
      row_.bitmap_pad = 32;
      row_.depth = fl_visual->depth;
      row_.bytes_per_line = width * 4;
      row_.bits_per_pixel = 32;
      row_.red_mask = fl_visual->red_mask;
      row_.green_mask = fl_visual->green_mask;
      row_.blue_mask = fl_visual->blue_mask;
      if (XInitImage(&row_)) return;
      XFreeGC(fl_display, gc_);
      XFreePixmap(fl_display, pixmap_);
      gc_ = nullptr;
      pixmap_ = 0;
    }
    rgb_.resize(std::size_t(width) * height * 3);
  }

  ~ShownPicture() {
    if (!fl_display) return;
    if (gc_) XFreeGC(fl_display, gc_);
    if (pixmap_) XFreePixmap(fl_display, pixmap_);
  }

  ShownPicture(const ShownPicture&) = delete;
  ShownPicture& operator=(const ShownPicture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  void row(int y, const std::uint32_t* words) override {
    if (pixmap_) {
      row_.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(words));
      XPutImage(fl_display, pixmap_, gc_, &row_, 0, 0, 0, y, width_, 1);
      return;
    }
    unsigned char* out = rgb_.data() + std::size_t(y) * width_ * 3;
    for (int x = 0; x < width_; ++x) {
      *out++ = (words[x] >> 16) & 0xFF;
      *out++ = (words[x] >> 8) & 0xFF;
      *out++ = words[x] & 0xFF;
    }
  }

  // The part at (sx, sy), w by h, at (x, y) of the window being drawn.
  void draw(int x, int y, int w, int h, int sx, int sy) const {
    if (pixmap_) {
      XCopyArea(fl_display, pixmap_, fl_window, fl_gc, sx, sy, w, h, x, y);
      return;
    }
    // The image only points at the bytes; rgb_ keeps them.
    if (!image_) image_ = std::make_unique<Fl_RGB_Image>(rgb_.data(), width_, height_, 3);
    image_->draw(x, y, w, h, sx, sy);
  }

 private:
  int width_, height_;
  Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  XImage row_{};
  std::vector<unsigned char> rgb_;
  mutable std::unique_ptr<Fl_RGB_Image> image_;
};

PicturePanel::PicturePanel(int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), files_(std::make_unique<PictureFiles<ShownPicture>>(w, h)) {
  box(FL_NO_BOX);
}

PicturePanel::~PicturePanel() = default;

bool PicturePanel::showFile(const std::string& path) {
  const PictureFiles<ShownPicture>::Outcome outcome = files_->load(path);
  if (!outcome.refusal.empty() && !outcome.fromCache)
    std::fprintf(stderr, "mordavel: the picture %s is not shown: %s\n", path.c_str(),
                 outcome.refusal.c_str());
  if (!outcome.picture) return false;
  if (outcome.picture != shown_) {
    shown_ = outcome.picture;
    if (!showingMap_) redraw();
  }
  return true;
}

void PicturePanel::showMap(CastleMap map, int textSize) {
  // Asked after every event: drawn again only when it changed.
  if (showingMap_ && textSize == mapTextSize_ && map == map_) return;
  map_ = std::move(map);
  mapTextSize_ = textSize;
  showingMap_ = true;
  redraw();
}

void PicturePanel::showPicture() {
  if (!showingMap_) return;
  showingMap_ = false;
  map_ = {};
  redraw();
}

void PicturePanel::draw() {
  if (showingMap_) {
    drawCastleMap(map_, x(), y(), w(), h(), mapTextSize_);
    return;
  }
  fl_push_clip(x(), y(), w(), h());
  const ShownPicture* picture = shown_.get();
  if (!picture || picture->width() < w() || picture->height() < h()) {
    fl_color(parent() ? parent()->color() : color());
    fl_rectf(x(), y(), w(), h());
  }
  if (picture) {
    // Centred; the loader makes it exactly the panel's size.
    const int sx = std::max(0, (picture->width() - w()) / 2);
    const int sy = std::max(0, (picture->height() - h()) / 2);
    const int dx = std::max(0, (w() - picture->width()) / 2);
    const int dy = std::max(0, (h() - picture->height()) / 2);
    picture->draw(x() + dx, y() + dy, std::min(w(), picture->width()),
                  std::min(h(), picture->height()), sx, sy);
  }
  fl_pop_clip();
}

}  // namespace mordavel
