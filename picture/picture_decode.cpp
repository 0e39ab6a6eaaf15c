#include "picture/picture_decode.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
// After jpeglib.h: which messages exist depends on its configuration.
#include <jerror.h>

#include <cmath>
#include <csetjmp>
#include <new>
#include <optional>

#include "picture/picture_resample.h"
#include "picture/picture_walk.h"

namespace mordavel {

namespace {

// libjpeg-turbo writes a colour picture's lines as our ARGB pixels itself,
// the alpha byte opaque: blue, green, red, alpha in memory is 0xAARRGGBB in
// a little-endian 32-bit pixel.
#ifndef JCS_ALPHA_EXTENSIONS
#error "the picture loader needs libjpeg-turbo's colour spaces (libjpeg62-turbo-dev)"
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr J_COLOR_SPACE kArgbColourSpace = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kArgbColourSpace = JCS_EXT_ARGB;
#endif

// libjpeg reports a fatal error by calling error_exit, which must not
// return; ours jumps back to the decoder with the message. Warnings that
// mean the decoder is inventing pixels for missing or damaged data end
// the decoding too; other warnings and all chatter are dropped.
struct DecodeErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onFatal(j_common_ptr info) {
  auto* errors = reinterpret_cast<DecodeErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace output
  switch (info->err->msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      onFatal(info);
    default:
      return;
  }
}

void quiet(j_common_ptr) {}

// Everything a decoding touches lives here, owned outside the function
// that calls setjmp, so nothing of it is lost when libjpeg jumps back.
struct DecodeWork {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  const JpegLayout* layout = nullptr;
  PictureRows* into = nullptr;
  int panelW = 0, panelH = 0;
  const char* refusal = nullptr;  // ours, when we stop the decoding

  jpeg_decompress_struct info{};
  DecodeErrors errors{};
  bool created = false;
  std::vector<std::uint32_t> line;      // one line as the decoder gives it
  std::vector<std::uint32_t> argbLine;  // a grey or CMYK line made ARGB pixels
  std::optional<PanelResampler> resampler;

  ~DecodeWork() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t opaque(int r, int g, int b) {
  return kOpaque | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// One decoded line as ARGB pixels. Colour pictures come out of the decoder
// as such already; greyscale and CMYK are turned into them here.
const std::uint32_t* argbPixels(DecodeWork& w, int width) {
  if (w.info.out_color_space == kArgbColourSpace) return w.line.data();
  std::uint32_t* out = w.argbLine.data();
  const auto* in = reinterpret_cast<const unsigned char*>(w.line.data());
  if (w.info.out_color_space == JCS_GRAYSCALE) {
    for (int x = 0; x < width; ++x) out[x] = opaque(in[x], in[x], in[x]);
    return out;
  }
  // Adobe's CMYK pictures store every ink inverted.
  const bool inverted = w.info.saw_Adobe_marker;
  for (int x = 0; x < width; ++x) {
    const unsigned char* p = in + 4 * x;
    const int k = inverted ? p[3] : 255 - p[3];
    int rgb[3];
    for (int c = 0; c < 3; ++c) {
      const int ink = inverted ? p[c] : 255 - p[c];
      rgb[c] = (ink * k + 127) / 255;
    }
    out[x] = opaque(rgb[0], rgb[1], rgb[2]);
  }
  return out;
}

std::string whyTheDecoderStopped(const DecodeErrors& errors) {
  switch (errors.manager.msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
      return "it is cut off";
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
      return "its picture data is damaged";
    case JERR_NO_BACKING_STORE:
      return "it needs more than " + std::to_string(kPictureMaxDecoderBytes >> 20) +
             " MiB to decode";
    case JERR_OUT_OF_MEMORY:
      return "there is not enough memory to decode it";
    default:
      return std::string("the decoder refused it: ") + errors.message;
  }
}

bool runDecoder(DecodeWork& w) {
  if (setjmp(w.errors.jump)) return false;
  jpeg_decompress_struct& info = w.info;
  jpeg_create_decompress(&info);
  w.created = true;
  info.mem->max_memory_to_use = kPictureMaxDecoderBytes;
  jpeg_mem_src(&info, w.bytes, static_cast<unsigned long>(w.size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      long{info.image_width} != w.layout->width || long{info.image_height} != w.layout->height) {
    w.refusal = "its frame header is damaged";
    return false;
  }
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      info.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = kArgbColourSpace;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info.out_color_space = JCS_CMYK;
      break;
    default:
      w.refusal = "its colours are of no known kind";
      return false;
  }
  // Let the decoder itself shrink a large picture by up to 8, as far as
  // the panel still gets at least one decoded pixel per pixel.
  const int panelW = w.panelW, panelH = w.panelH;
  const double cover =
      std::max(double(panelW) / info.image_width, double(panelH) / info.image_height);
  info.scale_num = static_cast<unsigned>(std::clamp(std::ceil(8 * cover - 1e-9), 1.0, 8.0));
  info.scale_denom = 8;
  jpeg_start_decompress(&info);

  const int width = info.output_width;
  w.resampler.emplace(width, int(info.output_height), panelW, panelH);
  w.line.resize((std::size_t(width) * info.output_components + 3) / 4);
  w.argbLine.resize(width);
  // Every line is decoded, used or not: damage anywhere refuses the picture.
  while (info.output_scanline < info.output_height) {
    const int y = info.output_scanline;
    JSAMPROW row = reinterpret_cast<JSAMPROW>(w.line.data());
    jpeg_read_scanlines(&info, &row, 1);
    if (w.resampler->wants(y)) w.resampler->takeRow(y, argbPixels(w, width), *w.into);
  }
  jpeg_finish_decompress(&info);
  w.resampler->finish(*w.into);
  return true;
}

}  // namespace

bool decodePanelPicture(const unsigned char* bytes, std::size_t size, int width, int height,
                        PictureRows& into, std::string* why) {
  std::string reason;
  try {
    JpegLayout layout;
    reason = walkJpeg(bytes, size, layout);
    if (reason.empty() && (width <= 0 || height <= 0)) reason = "the panel has no size";
    if (reason.empty()) {
      DecodeWork work;
      work.bytes = bytes;
      work.size = size;
      work.layout = &layout;
      work.into = &into;
      work.panelW = width;
      work.panelH = height;
      work.info.err = jpeg_std_error(&work.errors.manager);
      work.errors.manager.error_exit = onFatal;
      work.errors.manager.emit_message = onMessage;
      work.errors.manager.output_message = quiet;
      if (runDecoder(work)) return true;
      reason = work.refusal ? work.refusal : whyTheDecoderStopped(work.errors);
    }
  } catch (const std::bad_alloc&) {
    reason = "there is not enough memory to decode it";
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "it could not be decoded";
  }
  if (why) *why = reason;
  return false;
}

std::unique_ptr<PanelPicture> decodePanelPicture(const unsigned char* bytes, std::size_t size,
                                                 int width, int height, std::string* why) {
  try {
    auto picture = std::make_unique<PanelPicture>(std::max(width, 0), std::max(height, 0));
    if (decodePanelPicture(bytes, size, width, height, *picture, why)) return picture;
  } catch (const std::bad_alloc&) {
    if (why) *why = "there is not enough memory to decode it";
  }
  return nullptr;
}

}  // namespace mordavel
