// libFuzzer over the picture path the window uses: the walk over the
// segments, the limits, the decoding and the cut and scale to the panel,
// fed from memory. Built and run by tools/fuzz-picture.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kPanelW = 384, kPanelH = 264;
  std::string why;
  const auto picture = mordavel::decodePanelPicture(data, size, kPanelW, kPanelH, &why);
  // Shown exactly at the panel's size, or refused with one line saying why.
  if (picture && (picture->width != kPanelW || picture->height != kPanelH ||
                  picture->pixels.size() != std::size_t(kPanelW) * kPanelH || !why.empty()))
    __builtin_trap();
  if (!picture && (why.empty() || why.find('\n') != std::string::npos)) __builtin_trap();
  return 0;
}
