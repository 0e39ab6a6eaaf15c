#include "picture/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
// After jpeglib.h: which messages exist depends on its configuration.
#include <jerror.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <utility>

namespace mordavel {

namespace {

// libjpeg-turbo writes a colour picture's lines as our words itself, the
// alpha byte opaque: blue, green, red, alpha in memory is 0xAARRGGBB in a
// little-endian word.
#ifndef JCS_ALPHA_EXTENSIONS
#error "the picture loader needs libjpeg-turbo's colour spaces (libjpeg62-turbo-dev)"
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr J_COLOR_SPACE kWordColourSpace = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kWordColourSpace = JCS_EXT_ARGB;
#endif

std::string sizeText(long w, long h) { return std::to_string(w) + "x" + std::to_string(h); }

// What the walk over the file's segments learns before anything decodes.
struct JpegLayout {
  long width = 0, height = 0;
  bool huffman = true;
  bool ended = false;         // reached its end marker
  bool cutInScan = false;     // the bytes stop inside a scan's data
  bool fullyCovered = false;  // its scans carry every coefficient of every component
};

bool isFrameMarker(unsigned char m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}
bool isRestart(unsigned char m) { return m >= 0xD0 && m <= 0xD7; }

// Walks the segments from the start marker: the frame header's size is
// checked against the limits before any decoding, and a file that stops
// early is told apart from one that merely lacks its end marker. Returns
// the reason for a refusal, or "" when the layout is fine.
std::string walkJpeg(const unsigned char* b, std::size_t n, JpegLayout& out) {
  if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return "it is not a JPEG picture";
  const std::string cut = "it is cut off";
  constexpr int kMaxComponents = 4;
  int componentIds[kMaxComponents] = {};
  int components = 0;
  bool progressive = false, frame = false;
  int scans = 0;
  // Per component and coefficient: the lowest bit position sent so far
  // (0 means complete), or 16 when no scan has sent it yet.
  unsigned char lowestBit[kMaxComponents][64];
  std::memset(lowestBit, 16, sizeof lowestBit);

  std::size_t i = 2;
  for (;;) {
    if (i >= n) return cut;
    if (b[i] != 0xFF) return "it is damaged (no marker at byte " + std::to_string(i) + ")";
    while (i < n && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) return cut;
    const unsigned char marker = b[i++];
    if (marker == 0xD9) {
      out.ended = true;
      break;
    }
    if (marker == 0x01 || isRestart(marker)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8) return "it is damaged (a stray marker)";
    if (i + 2 > n) return cut;
    const std::size_t length = (std::size_t{b[i]} << 8) | b[i + 1];
    if (length < 2) return "it is damaged (a segment of length " + std::to_string(length) + ")";
    if (length > n - i) return cut;
    const unsigned char* seg = b + i + 2;
    const std::size_t segLength = length - 2;
    i += length;

    if (isFrameMarker(marker)) {
      if (frame) return "it has two frame headers";
      frame = true;
      if (segLength < 6) return "its frame header is damaged";
      out.height = (long{seg[1]} << 8) | seg[2];
      out.width = (long{seg[3]} << 8) | seg[4];
      components = seg[5];
      if (out.width == 0 || out.height == 0)
        return "it gives no size (" + sizeText(out.width, out.height) + ")";
      if (out.width > kPictureMaxSide || out.height > kPictureMaxSide)
        return "it is " + sizeText(out.width, out.height) + ", more than " +
               std::to_string(kPictureMaxSide) + " pixels a side";
      if (out.width * out.height > kPictureMaxPixels)
        return "it is " + sizeText(out.width, out.height) + ", more than " +
               std::to_string(kPictureMaxPixels / 1'000'000) + " megapixels";
      if (components < 1 || components > kMaxComponents)
        return "it has " + std::to_string(components) + " colour components";
      if (segLength < 6 + 3 * std::size_t(components)) return "its frame header is damaged";
      for (int c = 0; c < components; ++c) componentIds[c] = seg[6 + 3 * c];
      progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      out.huffman = marker < 0xC8;
    } else if (marker == 0xDA) {
      if (!frame) return "it has picture data before its frame header";
      if (++scans > kPictureMaxScans)
        return "it has more than " + std::to_string(kPictureMaxScans) + " scans";
      const std::size_t inScan = segLength >= 1 ? seg[0] : 0;
      if (inScan < 1 || segLength < 1 + 2 * inScan + 3) return "its scan header is damaged";
      const int first = seg[1 + 2 * inScan], last = seg[2 + 2 * inScan];
      const int bit = seg[3 + 2 * inScan] & 0x0F;
      for (std::size_t s = 0; s < inScan; ++s) {
        const int* at = std::find(componentIds, componentIds + components, seg[1 + 2 * s]);
        if (at == componentIds + components) return "its scan header is damaged";
        unsigned char* lowest = lowestBit[at - componentIds];
        // A sequential scan sends its components whole, whatever it says.
        const int from = progressive ? first : 0, to = progressive ? std::min(last, 63) : 63;
        for (int k = from; k <= to; ++k)
          lowest[k] = static_cast<unsigned char>(std::min<int>(lowest[k], progressive ? bit : 0));
      }
      // The coded data runs to the next marker that is neither a stuffed
      // zero nor a restart.
      for (;;) {
        const void* ff = i < n ? std::memchr(b + i, 0xFF, n - i) : nullptr;
        if (!ff) {
          out.cutInScan = true;
          break;
        }
        i = static_cast<const unsigned char*>(ff) - b;
        if (i + 1 >= n) {
          out.cutInScan = true;
          break;
        }
        if (b[i + 1] != 0x00 && !isRestart(b[i + 1])) break;
        i += 2;
      }
      if (out.cutInScan) break;
    }
  }
  if (!frame) return "it has no frame header";
  if (scans == 0) return "it has no picture data";
  out.fullyCovered = true;
  for (int c = 0; c < components; ++c)
    for (int k = 0; k < 64; ++k) out.fullyCovered = out.fullyCovered && lowestBit[c][k] == 0;
  // Without its end marker a picture counts only when its last scan may
  // have arrived whole, which the decoder then confirms.
  if (out.cutInScan && !(out.huffman && out.fullyCovered)) return cut;
  return "";
}

// The taps of a one-dimensional resampling: output sample i is the
// weighted sum of source samples start[i] .. start[i] + count[i] - 1.
struct Taps {
  std::vector<int> start, count;
  std::vector<float> weight;  // count[i] weights per output sample, in order
  int lowest = 0, highest = 0;
};

// `out` samples taken from the span [from, from + span) of a line of
// `size` source samples: averages of the area each covers when shrinking,
// linear between the two nearest samples when growing.
void makeTaps(double from, double span, int size, int out, Taps& taps) {
  const double step = span / out;
  taps.start.assign(out, 0);
  taps.count.assign(out, 0);
  taps.weight.clear();
  taps.lowest = size;
  taps.highest = 0;
  for (int i = 0; i < out; ++i) {
    int first, n = 0;
    if (step > 1) {
      const double a = from + i * step, b = a + step;
      first = std::clamp(static_cast<int>(std::floor(a)), 0, size - 1);
      const int end = std::clamp(static_cast<int>(std::ceil(b)), first + 1, size);
      for (int j = first; j < end; ++j, ++n)
        taps.weight.push_back(static_cast<float>(
            std::max(0.0, std::min(b, j + 1.0) - std::max(a, double(j))) / step));
    } else {
      const double centre = from + (i + 0.5) * step - 0.5;
      first = static_cast<int>(std::floor(centre));
      double t = centre - first;
      if (first < 0) first = 0, t = 0;
      if (first >= size - 1) first = size - 1, t = 0;
      taps.weight.push_back(static_cast<float>(1 - t));
      n = 1;
      if (t > 0) taps.weight.push_back(static_cast<float>(t)), n = 2;
    }
    taps.start[i] = first;
    taps.count[i] = n;
    taps.lowest = std::min(taps.lowest, first);
    taps.highest = std::max(taps.highest, first + n - 1);
  }
}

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
  std::vector<std::uint32_t> wordLine;  // a line made words
  std::vector<float> across;  // the rows in use, already resampled across
  Taps tapsX, tapsY;

  ~DecodeWork() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t word(int r, int g, int b) {
  return kOpaque | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// One decoded line as words. Colour pictures come out of the decoder as
// words already; greyscale and CMYK are turned into them here.
const std::uint32_t* toWords(DecodeWork& w, int width) {
  if (w.info.out_color_space == kWordColourSpace) return w.line.data();
  std::uint32_t* out = w.wordLine.data();
  const auto* in = reinterpret_cast<const unsigned char*>(w.line.data());
  if (w.info.out_color_space == JCS_GRAYSCALE) {
    for (int x = 0; x < width; ++x) out[x] = word(in[x], in[x], in[x]);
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
    out[x] = word(rgb[0], rgb[1], rgb[2]);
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
      info.out_color_space = kWordColourSpace;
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

  // The centred part with the panel's proportions, in decoded pixels.
  const int width = info.output_width, height = info.output_height;
  const double scale = std::max(double(panelW) / width, double(panelH) / height);
  const double spanX = panelW / scale, spanY = panelH / scale;
  makeTaps((width - spanX) / 2, spanX, width, panelW, w.tapsX);
  makeTaps((height - spanY) / 2, spanY, height, panelH, w.tapsY);
  const int firstRow = w.tapsY.lowest, rows = w.tapsY.highest - firstRow + 1;

  // A picture that decodes at exactly the panel's size needs no
  // resampling: its lines go to the panel as they are decoded.
  const bool exact = width == panelW && height == panelH;
  w.line.resize((std::size_t(width) * info.output_components + 3) / 4);
  w.wordLine.resize(std::max(width, panelW));
  if (!exact) w.across.assign(std::size_t(rows) * panelW * 3, 0.0f);
  // Every line is decoded, used or not: damage anywhere refuses the picture.
  while (info.output_scanline < info.output_height) {
    const int y = info.output_scanline;
    JSAMPROW row = reinterpret_cast<JSAMPROW>(w.line.data());
    jpeg_read_scanlines(&info, &row, 1);
    if (y < firstRow || y >= firstRow + rows) continue;
    const std::uint32_t* words = toWords(w, width);
    if (exact) {
      w.into->row(y, words);
      continue;
    }
    float* out = w.across.data() + std::size_t(y - firstRow) * panelW * 3;
    const float* weight = w.tapsX.weight.data();
    for (int x = 0; x < panelW; ++x, out += 3) {
      const std::uint32_t* in = words + w.tapsX.start[x];
      for (int t = 0; t < w.tapsX.count[x]; ++t, ++in, ++weight)
        for (int c = 0; c < 3; ++c) out[c] += *weight * ((*in >> (16 - 8 * c)) & 0xFF);
    }
  }
  jpeg_finish_decompress(&info);
  if (exact) return true;

  const float* weight = w.tapsY.weight.data();
  for (int y = 0; y < panelH; ++y) {
    const float* weights = weight;
    const float* first = w.across.data() + std::size_t(w.tapsY.start[y] - firstRow) * panelW * 3;
    for (int x = 0; x < panelW; ++x) {
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        const float* in = first + 3 * x + c;
        float sum = 0;
        for (int t = 0; t < w.tapsY.count[y]; ++t, in += std::size_t(panelW) * 3)
          sum += weights[t] * *in;
        rgb[c] = static_cast<int>(std::clamp(std::lround(sum), 0L, 255L));
      }
      w.wordLine[x] = word(rgb[0], rgb[1], rgb[2]);
    }
    w.into->row(y, w.wordLine.data());
    weight += w.tapsY.count[y];
  }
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

PictureFileIdentity identifyPictureFile(const std::string& path) {
  PictureFileIdentity id;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    id.error = errno;
    return id;
  }
  id.mode = st.st_mode;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeSec = st.st_mtim.tv_sec;
  id.mtimeNsec = st.st_mtim.tv_nsec;
  return id;
}

PictureFileBytes readPictureFile(const std::string& path, const PictureFileIdentity& id) {
  PictureFileBytes outcome;
  if (id.error == ENOENT || id.error == ENOTDIR || (id.error == 0 && S_ISDIR(id.mode)))
    return outcome;
  if (id.error != 0) {
    outcome.refusal = std::string("it cannot be read: ") + std::strerror(id.error);
    return outcome;
  }
  if (!S_ISREG(id.mode)) {
    outcome.refusal = "it is not a regular file";
    return outcome;
  }
  if (static_cast<unsigned long long>(id.size) > kPictureMaxFileBytes) {
    outcome.refusal = "it is " + std::to_string(id.size) + " bytes, more than the " +
                      std::to_string(kPictureMaxFileBytes >> 20) + " MiB a picture may have";
    return outcome;
  }
  // Non-blocking, in case the path was swapped for a pipe since the stat.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    outcome.refusal = std::string("it cannot be read: ") + std::strerror(errno);
    return outcome;
  }
  std::vector<unsigned char> bytes;
  std::string failure;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != id.device ||
      st.st_ino != id.inode) {
    failure = "it changed while it was being read";
  } else {
    try {
      // One byte more than allowed tells a file that has grown since.
      bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(id.size), kPictureMaxFileBytes) +
                   1);
      std::size_t got = 0;
      while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          failure = std::string("it cannot be read: ") + std::strerror(errno);
          break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (got > kPictureMaxFileBytes) failure = "it grew beyond the size a picture may have";
      bytes.resize(got);
    } catch (...) {
      failure = "there is not enough memory to read it";
    }
  }
  close(fd);
  if (!failure.empty()) {
    outcome.refusal = failure;
    return outcome;
  }
  outcome.read = true;
  outcome.bytes = std::move(bytes);
  return outcome;
}

}  // namespace mordavel
