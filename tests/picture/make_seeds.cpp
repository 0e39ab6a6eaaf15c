// Writes the small regular files of the picture table into a folder, one
// file a kind, to seed the fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "picture/picture_kinds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& kind : mordavel::picture_kinds::pictureKinds()) {
    if (!kind.bytes) continue;
    const std::string bytes = kind.bytes();
    if (bytes.size() > (std::size_t{1} << 20)) continue;  // the fuzzer's inputs stay small
    std::ofstream(folder / (kind.name + ".jpg"), std::ios::binary) << bytes;
  }
  return 0;
}
