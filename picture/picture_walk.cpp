/*
 * Walks a JPEG's marker segments from its start marker without decoding, filling JpegLayout and
 * returning a refusal sentence, or an empty string when the layout passes. Frame headers give the
 * size and component ids, held to the limits. Each scan is counted and records, per component and
 * coefficient, the lowest bit position sent, then its coded data is skipped to the next real
 * marker. After the walk that table decides whether a file stopping inside scan data may still
 * count.
 */
#include "picture/picture_walk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "picture/picture_limits.h"

namespace mordavel {

namespace {

std::string sizeText(long w, long h) { return std::to_string(w) + "x" + std::to_string(h); }

bool isFrameMarker(unsigned char m) {
  // Start-of-frame markers: 0xC4, 0xC8 and 0xCC share the range but are not frames.
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}
bool isRestart(unsigned char m) { return m >= 0xD0 && m <= 0xD7; }

}  // namespace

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
    // Running out of bytes before the end marker counts as cut off.
    if (i >= n) return cut;
    if (b[i] != 0xFF) return "it is damaged (no marker at byte " + std::to_string(i) + ")";
    while (i < n && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) return cut;
    const unsigned char marker = b[i++];
    if (marker == 0xD9) {
      out.ended = true;
      break;
    }
    // These markers carry no length field.
    if (marker == 0x01 || isRestart(marker)) continue;  // no length
    // A zero after 0xFF belongs only inside scan data, and a second start marker is not allowed.
    if (marker == 0x00 || marker == 0xD8) return "it is damaged (a stray marker)";
    if (i + 2 > n) return cut;
    const std::size_t length = (std::size_t{b[i]} << 8) | b[i + 1];
    if (length < 2) return "it is damaged (a segment of length " + std::to_string(length) + ")";
    // Written as length > n - i so the sum cannot overflow; i + 2 <= n holds here.
    if (length > n - i) return cut;
    const unsigned char* seg = b + i + 2;
    const std::size_t segLength = length - 2;
    i += length;

    if (isFrameMarker(marker)) {
      if (frame) return "it has two frame headers";
      frame = true;
      if (segLength < 6) return "its frame header is damaged";
      // Frame header: precision, height, width, component count, then three bytes per component,
      // the first its id.
      out.height = (long{seg[1]} << 8) | seg[2];
      out.width = (long{seg[3]} << 8) | seg[4];
      components = seg[5];
      if (out.width == 0 || out.height == 0)
        return "it gives no size (" + sizeText(out.width, out.height) + ")";
      if (out.width > kPictureMaxSide || out.height > kPictureMaxSide)
        return "it is " + sizeText(out.width, out.height) + ", more than " +
               std::to_string(kPictureMaxSide) + " pixels a side";
      // Each side may pass alone and the product still fail: 8000x6000 is 48,000,000 pixels,
      // refused.
      if (out.width * out.height > kPictureMaxPixels)
        return "it is " + sizeText(out.width, out.height) + ", more than " +
               std::to_string(kPictureMaxPixels / 1'000'000) + " megapixels";
      if (components < 1 || components > kMaxComponents)
        return "it has " + std::to_string(components) + " colour components";
      if (segLength < 6 + 3 * std::size_t(components)) return "its frame header is damaged";
      for (int c = 0; c < components; ++c) componentIds[c] = seg[6 + 3 * c];
      // Progressive frames use these four markers; those below 0xC8 are Huffman-coded, the rest
      // arithmetic-coded.
      progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      out.huffman = marker < 0xC8;
    } else if (marker == 0xDA) {
      if (!frame) return "it has picture data before its frame header";
      if (++scans > kPictureMaxScans)
        return "it has more than " + std::to_string(kPictureMaxScans) + " scans";
      // Scan header: component count, two bytes per component, then first and last coefficient and
      // a byte whose low nibble is the lowest bit sent.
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
        // memchr jumps between 0xFF bytes; i is left on the 0xFF of the next marker for the outer
        // loop.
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
      // Bytes ran out inside coded data: the walk ends with what it has.
      if (out.cutInScan) break;
    }
  }
  if (!frame) return "it has no frame header";
  if (scans == 0) return "it has no picture data";
  out.fullyCovered = true;
  // Covered only when every coefficient of every component has reached bit 0.
  for (int c = 0; c < components; ++c)
    for (int k = 0; k < 64; ++k) out.fullyCovered = out.fullyCovered && lowestBit[c][k] == 0;
  // Without its end marker a picture counts only when its last scan may
  // have arrived whole, which the decoder then confirms.
  if (out.cutInScan && !(out.huffman && out.fullyCovered)) return cut;
  return "";
}

}  // namespace mordavel
