// What a picture may be: the bounds the file, its frame and its decoding
// are held to before anything large is done with them.
#pragma once

#include <cstddef>

namespace mordavel {

// Far above the panel, far below what hurts.
constexpr std::size_t kPictureMaxFileBytes = std::size_t{32} << 20;
constexpr int kPictureMaxSide = 8192;
constexpr long kPictureMaxPixels = 40'000'000;
// A progressive picture is held whole while it decodes and every scan
// walks all of it: bound both.
constexpr int kPictureMaxScans = 32;
constexpr long kPictureMaxDecoderBytes = 160L << 20;

}  // namespace mordavel
