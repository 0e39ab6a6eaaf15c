// The kept game's fuzzer mutates the payload and then mends the frame (its
// length and CRC-32, as keep/kept_bytes.cpp writes them): left to itself,
// libFuzzer breaks the checksum with every mutation and nothing gets past
// the frame to the payload's reading and the rules. One input in eight is
// mutated as it comes and left unmended, so the frame's own checks stay
// fuzzed; one in sixteen also gets a version of its own (0 to 3: none, the
// older format, this one, a newer one).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formats/crc32.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                        std::size_t maxSize);

namespace {

// The frame: the magic (8 bytes), then u32 little-endian the version, the
// payload's length and the CRC-32 of bytes 0..15 followed by the payload.
constexpr char kMagic[8] = {'M', 'O', 'R', 'D', 'K', 'E', 'P', 'T'};
constexpr std::size_t kVersionAt = 8, kLengthAt = 12, kChecksumAt = 16, kHeaderBytes = 20;

void putLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string_view view(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  const bool framed = size >= kHeaderBytes && maxSize > kHeaderBytes &&
                      std::memcmp(data, kMagic, sizeof kMagic) == 0;
  if (!framed || seed % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);

  const std::size_t payload =
      LLVMFuzzerMutate(data + kHeaderBytes, size - kHeaderBytes, maxSize - kHeaderBytes);
  if (seed % 16 == 1) putLe32(data + kVersionAt, (seed / 16) % 4);
  putLe32(data + kLengthAt, static_cast<std::uint32_t>(payload));
  const std::uint32_t header = mordavel::crc32(view(data, kChecksumAt));
  putLe32(data + kChecksumAt, mordavel::crc32(view(data + kHeaderBytes, payload), header));
  return kHeaderBytes + payload;
}
