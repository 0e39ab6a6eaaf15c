/*
 * Builds once, and hands out, the table of picture kinds that the loader tests and the seed writer
 * walk through. Each Kind joins a name and its expected Outcome to a make function that puts the
 * kind at a path and, for kinds that are plain bytes, to a bytes function that feeds the memory
 * tests. Pictures are encoded with libjpeg from a Picture description: coloured where the panel
 * would show them and, unless unframed, blue around that, so a wrong cut shows at the points the
 * tests check. Refused kinds are such pictures cut short, given a lying frame header or padded
 * past the size limit, or other things entirely, such as a FIFO or a looping link. Once every row
 * is in, a table of reasons writes into each refused row what its refusal must contain, and near
 * compares colours channel by channel with a tolerance.
 */
#include "picture/picture_kinds.h"

#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>

#include "picture/picture_file.h"

namespace mordavel::picture_kinds {

namespace fs = std::filesystem;

namespace {

// pixelOf frames each picture for a panel of this size, the same size the loader tests and the
// fuzzer ask for, so a right cut hides all the blue.
constexpr int kPanelW = 384, kPanelH = 264;
constexpr unsigned kRed = 0xC03020, kBlue = 0x2040C0, kGrey = 0x808080, kGreen = 0x30A040;

enum class Colours { Rgb, Grey, Cmyk };

struct Picture {
  int width, height;
  Colours colours = Colours::Rgb;
  bool progressive = false;
  bool arithmetic = false;
  int scans = 0;  // progressive in this many scans of a grey picture; 0: libjpeg's own
  unsigned colour = kRed;
  // Fills what the panel does not show with blue, so a wrong cut shows.
  bool framed = true;
};

// An unframed picture is its colour at every pixel, and no scale is worked out for it.
unsigned pixelOf(const Picture& p, int x, int y) {
  if (!p.framed) return p.colour;
  const double scale = std::max(double(kPanelW) / p.width, double(kPanelH) / p.height);
  // scale is the larger ratio, the one at which the picture covers the whole panel, and span is
  // how many picture pixels the panel then shows. For 1200x300, scale = max(0.32, 0.88) = 0.88,
  // spanX = 436.4 and spanY = 300, so columns 381 to 818 are red and the rest blue; for 768x528
  // both ratios are 0.5 and all of it is red.
  const double spanX = kPanelW / scale, spanY = kPanelH / scale;
  // Every pixel the panel touches at all is inside.
  const bool inside = x + 1 > (p.width - spanX) / 2 && x < (p.width + spanX) / 2 &&
                      y + 1 > (p.height - spanY) / 2 && y < (p.height + spanY) / 2;
  return inside ? p.colour : kBlue;
}

// Encodes into memory with jpeg_mem_dest; an error inside libjpeg goes to the standard error
// manager, whose handler ends the process rather than returning here.
std::string encode(const Picture& p) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = p.width;
  c.image_height = p.height;
  const int channels = p.colours == Colours::Grey ? 1 : p.colours == Colours::Cmyk ? 4 : 3;
  c.input_components = channels;
  c.in_color_space = p.colours == Colours::Grey   ? JCS_GRAYSCALE
                     : p.colours == Colours::Cmyk ? JCS_CMYK
                                                  : JCS_RGB;
  // Defaults are chosen from in_color_space, so it is set first; sampling, arithmetic coding and
  // the scan script are set after, or the defaults would overwrite them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  if (p.colours == Colours::Rgb)  // full colour resolution: the colours stay inside their areas
    for (int i = 0; i < c.num_components; ++i)
      c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  c.arith_code = p.arithmetic ? TRUE : FALSE;
  std::vector<jpeg_scan_info> script;
  // Every scan in this script names component 0 alone, so only grey pictures can use it. With
  // scans = 32 there is the DC scan, then bands b = 0 to 30 each holding coefficient 1 + b, the
  // last taking 31 to 63: 32 scans in all. With 33 the last band runs 32 to 63 and there are 33.
  if (p.scans > 0) {
    // One DC scan, then the AC coefficients in bands, the last band taking
    // what is left.
    script.push_back({1, {0}, 0, 0, 0, 0});
    const int bands = p.scans - 1;
    for (int b = 0; b < bands; ++b) {
      const int from = 1 + b, to = b == bands - 1 ? 63 : 1 + b;
      script.push_back({1, {0}, from, to, 0, 0});
    }
    // scan_info points into script, which must stay unchanged and alive until
    // jpeg_finish_compress.
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  } else if (p.progressive) {
    // libjpeg's own progressive script, used only when no scan count is given.
    jpeg_simple_progression(&c);
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(std::size_t(p.width) * channels);
  while (c.next_scanline < c.image_height) {
    const int y = c.next_scanline;
    for (int x = 0; x < p.width; ++x) {
      const unsigned rgb = pixelOf(p, x, y);
      const int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      unsigned char* at = row.data() + std::size_t(x) * channels;
      if (channels == 1) {
        // A plain average: kGrey 0x808080 gives 128, and red 0xC03020 would give (192 + 48 + 32) /
        // 3 = 90.
        at[0] = static_cast<unsigned char>((r + g + b) / 3);
      } else if (channels == 3) {
        at[0] = r, at[1] = g, at[2] = b;
      } else {
        // Adobe's way, as libjpeg marks it: every ink stored inverted, so
        // a stored value is the colour over the brightest channel.
        const int top = std::max({r, g, b, 1});
        // For kRed, top = 192 and the row holds 255, 63, 42, 192; the 1 in the max keeps a black
        // pixel from dividing by zero.
        at[0] = r * 255 / top, at[1] = g * 255 / top, at[2] = b * 255 / top, at[3] = top;
      }
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&c, &line, 1);
  }
  jpeg_finish_compress(&c);
  // Copied before the compressor is destroyed and the buffer jpeg_mem_dest allocated is freed.
  std::string bytes(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

// Where the frame header's height and width sit in an encoded picture.
std::size_t frameSizeAt(const std::string& jpeg) {
  // The walk starts after the two-byte start marker. A segment is a marker, then a big-endian
  // length that counts itself but not the marker, so the next segment begins at i + 2 + length.
  std::size_t i = 2;
  while (i + 4 < jpeg.size()) {
    const unsigned char m = jpeg[i + 1];
    // Frame headers are C0 to CF less C4, C8 and CC, which mark other segments; after the marker,
    // the length and the precision byte, the height sits at i + 5 and the width at i + 7.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return i + 5;
    i += 2 + ((std::size_t(static_cast<unsigned char>(jpeg[i + 2])) << 8) |
              static_cast<unsigned char>(jpeg[i + 3]));
  }
  std::abort();
}

// A real picture whose frame header claims another size.
std::string lying(const std::string& jpeg, int width, int height) {
  // Only the header changes, so the scan data stays that of the real picture. Sizes are
  // big-endian: 34179 = 0x8583 gives the bytes 0x85 and 0x83.
  std::string bytes = jpeg;
  const std::size_t at = frameSizeAt(bytes);
  bytes[at] = static_cast<char>(height >> 8);
  bytes[at + 1] = static_cast<char>(height & 0xFF);
  bytes[at + 2] = static_cast<char>(width >> 8);
  bytes[at + 3] = static_cast<char>(width & 0xFF);
  return bytes;
}

// Where the first scan's coded data begins.
std::size_t scanDataAt(const std::string& jpeg) {
  // The same segment walk as frameSizeAt, stopping at the scan header (DA); its length skips the
  // header, leaving the first byte of coded data.
  std::size_t i = 2;
  while (i + 4 < jpeg.size()) {
    const std::size_t length = (std::size_t(static_cast<unsigned char>(jpeg[i + 2])) << 8) |
                               static_cast<unsigned char>(jpeg[i + 3]);
    if (static_cast<unsigned char>(jpeg[i + 1]) == 0xDA) return i + 2 + length;
    i += 2 + length;
  }
  std::abort();
}

std::string withoutEnd(const std::string& jpeg) { return jpeg.substr(0, jpeg.size() - 2); }

// Green all over: for pictures too thin to hold a surround.
std::string solid(int width, int height) {
  // Unframed, because a frame would leave a 4000x4 picture only about 6 of its 4000 columns in its
  // own colour.
  Picture p{width, height};
  p.colour = kGreen;
  p.framed = false;
  return encode(p);
}
std::string grey(int width, int height, bool progressive, int scans = 0) {
  Picture p{width, height, Colours::Grey, progressive};
  p.scans = scans;
  p.colour = kGrey;
  return encode(p);
}
std::string arithmetic() {
  Picture p{500, 300};
  p.arithmetic = true;
  return encode(p);
}

// Encoded once and kept, so every row built on these pictures cuts the very same bytes, which the
// end-marker test compares prefix for prefix.
const std::string& small() {
  static const std::string bytes = encode({96, 66});
  return bytes;
}
const std::string& medium() {
  static const std::string bytes = encode({768, 528});
  return bytes;
}
const std::string& progressive() {
  static const std::string bytes = encode({640, 400, Colours::Rgb, true});
  return bytes;
}

// A 1x1 PNG and a 1x1 GIF, byte by byte.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae\x42\x60\x82",
    67);
const std::string kGif("GIF89a\1\0\1\0\x80\0\0\xff\0\0\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35);

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Kind file(std::string name, Outcome outcome, std::function<std::string()> bytes,
          unsigned colour = 0) {
  // make and bytes share one generator: make calls it each time it writes, and a Kind built here
  // always has bytes for the memory tests and the seed writer.
  Kind k{std::move(name), outcome, nullptr, colour, bytes};
  k.make = [bytes](const fs::path& p) { write(p, bytes()); };
  return k;
}

Kind shown(std::string name, unsigned colour, std::function<std::string()> bytes) {
  return file(std::move(name), Outcome::Shown, std::move(bytes), colour);
}
Kind refused(std::string name, std::function<std::string()> bytes) {
  return file(std::move(name), Outcome::Refused, std::move(bytes));
}
Kind other(std::string name, Outcome outcome, std::function<void(const fs::path&)> make) {
  // No bytes function: these kinds exist only on disk, and the memory test and the seed writer
  // skip them.
  return Kind{std::move(name), outcome, std::move(make), 0, nullptr};
}

// A file of `size` bytes that begins with `head` and is a hole after it.
void sparse(const fs::path& path, const std::string& head, std::uintmax_t size) {
  write(path, head);
  // Growing with resize_file leaves a hole after the head, so even the 8 GB kind is written as a
  // head and a size, with the decodable picture only at its start.
  fs::resize_file(path, size);
}

std::vector<Kind> makeKinds() {
  std::vector<Kind> k;
  // Pictures that show.
  k.push_back(shown("baseline_768x528", kRed, [] { return medium(); }));
  k.push_back(shown("wide_1200x300", kRed, [] { return encode({1200, 300}); }));
  k.push_back(shown("tall_300x1200", kRed, [] { return encode({300, 1200}); }));
  k.push_back(shown("progressive", kRed, [] { return progressive(); }));
  k.push_back(shown("greyscale", kGrey, [] { return grey(400, 300, false); }));
  k.push_back(shown("greyscale_progressive", kGrey, [] { return grey(500, 500, true); }));
  k.push_back(shown("cmyk", kRed, [] { return encode({600, 400, Colours::Cmyk}); }));
  k.push_back(shown("arithmetic_coded", kRed, [] { return arithmetic(); }));
  k.push_back(shown("1x1", kGreen, [] { return solid(1, 1); }));
  k.push_back(shown("4000x4", kGreen, [] { return solid(4000, 4); }));
  k.push_back(shown("4x4000", kGreen, [] { return solid(4, 4000); }));
  k.push_back(shown("largest_8192x4880", kRed, [] { return encode({8192, 4880}); }));
  k.push_back(shown("progressive_in_32_scans", kGrey, [] { return grey(480, 330, true, 32); }));
  k.push_back(shown("missing_end_marker", kRed, [] { return withoutEnd(medium()); }));
  k.push_back(
      shown("progressive_missing_end_marker", kRed, [] { return withoutEnd(progressive()); }));
  // Exactly kPictureMaxFileBytes is shown, while one byte more is refused below: the limit itself
  // counts as allowed.
  k.push_back(Kind{"padded_to_the_size_limit", Outcome::Shown,
                   [](const fs::path& p) { sparse(p, small(), kPictureMaxFileBytes); }, kRed,
                   nullptr});

  // Files that are refused, with one line.
  k.push_back(refused("empty", [] { return std::string(); }));
  k.push_back(refused("cut_inside_the_header", [] { return medium().substr(0, 300); }));
  k.push_back(refused("cut_mid_scan", [] { return medium().substr(0, medium().size() / 2); }));
  k.push_back(refused("progressive_cut_mid_scan",
                      [] { return progressive().substr(0, progressive().size() * 3 / 4); }));
  // rfind finds the last scan header, and the cut falls halfway between its coded data and the end
  // marker: for data = 10000 in a 20002-byte file, the picture keeps (10000 + 20000) / 2 = 15000
  // bytes.
  k.push_back(refused("progressive_cut_in_its_last_scan", [] {
    const std::string& whole = progressive();
    const std::size_t header = whole.rfind("\xFF\xDA");
    const std::size_t data = header + 2 +
                             ((std::size_t(static_cast<unsigned char>(whole[header + 2])) << 8) |
                              static_cast<unsigned char>(whole[header + 3]));
    return whole.substr(0, (data + whole.size() - 2) / 2);
  }));
  // Ends with a proper end marker, yet half the coded data is missing; it must still be called cut
  // off.
  k.push_back(refused("cut_mid_scan_then_end_marker",
                      [] { return medium().substr(0, medium().size() / 2) + "\xFF\xD9"; }));
  k.push_back(refused("arithmetic_missing_end_marker", [] { return withoutEnd(arithmetic()); }));
  k.push_back(refused("random_bytes", [] {
    // Fixed seeds give the same bytes every run, so a refusal seen once is seen again.
    std::mt19937 random(8);
    std::string bytes(4096, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  }));
  k.push_back(refused("random_bytes_after_a_start_marker", [] {
    std::mt19937 random(9);
    std::string bytes = "\xFF\xD8\xFF";
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(random());
    return bytes;
  }));
  k.push_back(refused("text", [] { return std::string("no picture here\n"); }));
  k.push_back(refused("png_renamed", [] { return kPng; }));
  k.push_back(refused("gif_renamed", [] { return kGif; }));
  k.push_back(refused("header_claiming_34179x41887", [] { return lying(small(), 34179, 41887); }));
  k.push_back(refused("header_claiming_65500x65500", [] { return lying(small(), 65500, 65500); }));
  k.push_back(refused("header_claiming_20000x20000", [] { return lying(small(), 20000, 20000); }));
  k.push_back(refused("header_claiming_8193x100", [] { return lying(small(), 8193, 100); }));
  // 8000 x 5001 = 40,008,000 pixels against 8192 x 4880 = 39,976,960 for the largest shown: both
  // sides are allowed, the area is not.
  k.push_back(refused("header_claiming_8000x5001", [] { return lying(small(), 8000, 5001); }));
  // A size the loader accepts, over the data of a 96x66 picture: the data runs out, and the
  // picture must be refused as cut off.
  k.push_back(refused("header_claiming_8192x4880_with_little_data",
                      [] { return lying(small(), 8192, 4880); }));
  k.push_back(refused("header_claiming_no_height", [] { return lying(small(), 96, 0); }));
  k.push_back(refused("header_without_picture_data",
                      [] { return small().substr(0, scanDataAt(small())) + "\xFF\xD9"; }));
  // Real pictures, not lying headers: each is too long on one side, while 4000x4 above is shown.
  k.push_back(refused("65500x1", [] { return solid(65500, 1); }));
  k.push_back(refused("1x65500", [] { return solid(1, 65500); }));
  k.push_back(refused("20000x4", [] { return solid(20000, 4); }));
  k.push_back(refused("progressive_in_33_scans", [] { return grey(480, 330, true, 33); }));
  k.push_back(Kind{"one_byte_over_the_size_limit", Outcome::Refused,
                   [](const fs::path& p) { sparse(p, small(), kPictureMaxFileBytes + 1); }, 0,
                   nullptr});
  k.push_back(Kind{"200_MB", Outcome::Refused,
                   [](const fs::path& p) { sparse(p, medium(), 200u << 20); }, 0, nullptr});
  k.push_back(Kind{"8_GB_sparse", Outcome::Refused,
                   [](const fs::path& p) { sparse(p, medium(), std::uintmax_t{8} << 30); }, 0,
                   nullptr});
  k.push_back(other("fifo", Outcome::Refused, [](const fs::path& p) { mkfifo(p.c_str(), 0600); }));
  // A relative link named after itself, so following it only ever leads back to it.
  k.push_back(other("symlink_loop", Outcome::Refused,
                    [](const fs::path& p) { fs::create_symlink(p.filename(), p); }));
  k.push_back(other("link_to_dev_zero", Outcome::Refused,
                    [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }));

  // Nothing there to show.
  k.push_back(other("missing", Outcome::Quiet, [](const fs::path&) {}));
  k.push_back(other("dangling_link", Outcome::Quiet,
                    [](const fs::path& p) { fs::create_symlink("nowhere.jpg", p); }));
  k.push_back(
      other("a_folder", Outcome::Quiet, [](const fs::path& p) { fs::create_directories(p); }));
  // What each refusal must say.
  const std::pair<const char*, const char*> reasons[] = {
      {"empty", "not a JPEG"},
      {"random_bytes", "not a JPEG"},
      {"text", "not a JPEG"},
      {"png_renamed", "not a JPEG"},
      {"gif_renamed", "not a JPEG"},
      {"cut_inside_the_header", "cut off"},
      {"cut_mid_scan", "cut off"},
      {"progressive_cut_mid_scan", "cut off"},
      {"progressive_cut_in_its_last_scan", "cut off"},
      {"cut_mid_scan_then_end_marker", "cut off"},
      {"arithmetic_missing_end_marker", "cut off"},
      {"header_without_picture_data", "cut off"},
      {"header_claiming_8192x4880_with_little_data", "cut off"},
      {"header_claiming_34179x41887", "pixels a side"},
      {"header_claiming_65500x65500", "pixels a side"},
      {"header_claiming_20000x20000", "pixels a side"},
      {"header_claiming_8193x100", "pixels a side"},
      {"65500x1", "pixels a side"},
      {"1x65500", "pixels a side"},
      {"20000x4", "pixels a side"},
      {"header_claiming_8000x5001", "megapixels"},
      {"header_claiming_no_height", "no size"},
      {"progressive_in_33_scans", "more than 32 scans"},
      {"one_byte_over_the_size_limit", "a picture may have"},
      {"200_MB", "a picture may have"},
      {"8_GB_sparse", "a picture may have"},
      {"fifo", "not a regular file"},
      {"link_to_dev_zero", "not a regular file"},
      {"symlink_loop", "symbolic links"}};
  for (const auto& [name, why] : reasons) {
    // A structured binding cannot be captured (C++17): the name goes in
    // as an init-capture.
    const auto kind = std::find_if(k.begin(), k.end(),
                                   [&wanted = name](const Kind& c) { return c.name == wanted; });
    if (kind == k.end()) std::abort();  // a reason for a row the table does not have
    kind->why = why;
  }
  return k;
}

}  // namespace

// Built on the first call and kept for the program's life, so a Kind reference from kindNamed
// stays valid; the static's initialisation runs once even with several threads.
const std::vector<Kind>& pictureKinds() {
  static const std::vector<Kind> kinds = makeKinds();
  return kinds;
}

// Each of the three channels must be within 24: 0x86 against kGrey's 0x80 passes, while red's 0xC0
// against the blue surround's 0x20 differs by 160.
bool near(unsigned rgb, unsigned expected) {
  for (int shift : {16, 8, 0}) {
    const int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
    if (std::abs(a - b) > 24) return false;
  }
  return true;
}

}  // namespace mordavel::picture_kinds
