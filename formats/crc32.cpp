// CRC-32 (IEEE 802.3), eight bytes a step ("slicing-by-8"): the kept game's
// checksum and the story's, which a store checks whole at start-up.
#include <array>

#include "formats/crc32.h"

namespace mordavel {

namespace {
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables() {
  Tables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  // t[k][n]: the byte n followed by k zero bytes.
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t n = 0; n < 256; ++n)
      t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
  return t;
}
constexpr Tables kTables = makeTables();

std::uint32_t byteAt(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
}  // namespace

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc) {
  crc = ~crc;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint32_t lo = crc ^ (byteAt(bytes, i) | byteAt(bytes, i + 1) << 8 |
                                    byteAt(bytes, i + 2) << 16 | byteAt(bytes, i + 3) << 24);
    crc = kTables[7][lo & 0xFFu] ^ kTables[6][(lo >> 8) & 0xFFu] ^ kTables[5][(lo >> 16) & 0xFFu] ^
          kTables[4][lo >> 24] ^ kTables[3][byteAt(bytes, i + 4)] ^
          kTables[2][byteAt(bytes, i + 5)] ^ kTables[1][byteAt(bytes, i + 6)] ^
          kTables[0][byteAt(bytes, i + 7)];
  }
  for (; i < bytes.size(); ++i) crc = kTables[0][(crc ^ byteAt(bytes, i)) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

}  // namespace mordavel
