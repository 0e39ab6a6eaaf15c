// Every kind of file that may stand where the room picture belongs, made on
// the spot: real JPEGs encoded with libjpeg, lying headers, cut-off and
// foreign files, and things that are not files at all. The loader's test,
// the window's test and the fuzzer's seeds all use this one table.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mordavel::picture_kinds {

enum class Outcome {
  Shown,    // covers the panel; no word on stderr
  Refused,  // the panel stays as it was; one line on stderr naming the file
  Quiet,    // nothing there to show (no file, a folder): no word at all
};

struct Kind {
  std::string name;
  Outcome outcome;
  // Makes the kind at the path (whose folder exists).
  std::function<void(const std::filesystem::path&)> make;
  unsigned colour = 0;  // Shown: the colour all over the panel, 0xRRGGBB
  // The bytes of the file when it is a small regular file (the fuzzer's
  // seeds); empty otherwise.
  std::function<std::string()> bytes;
  std::string why = {};  // Refused: words the reason given must hold
};

const std::vector<Kind>& pictureKinds();

// Colours near enough after JPEG's losses.
bool near(unsigned rgb, unsigned expected);

}  // namespace mordavel::picture_kinds
