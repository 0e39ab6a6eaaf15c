#pragma once

#include <cstdint>
#include <string_view>

namespace mordavel {

// CRC-32 (IEEE 802.3, as zlib's crc32), continued from `crc` over `bytes`:
// crc32(b, crc32(a)) == crc32(a + b).
std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace mordavel
