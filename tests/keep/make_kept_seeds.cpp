// Writes the fuzzer's seeds into a folder: every bad kind of the table and
// real snapshots of seeded games at several lengths.
#include <cstdio>
#include <fstream>
#include <string>

#include "keep/kept_kinds.h"
#include "keep/kept_state.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int n = 0;
  auto write = [&](const std::string& bytes) {
    std::ofstream(folder + "/seed-" + std::to_string(n++), std::ios::binary) << bytes;
  };
  for (const auto& kind : mordavel::testing::badSnapshots())
    if (kind.bytes.size() < (1u << 16)) write(kind.bytes);
  write(mordavel::testing::baseSnapshot());
  for (std::uint32_t seed = 1; seed <= 8; ++seed)
    for (const int presses : {0, 5, 30, 120}) {
      const std::string bytes = mordavel::testing::playedSnapshot(seed, presses);
      write(bytes);
      // The same game as the first format, before the map, kept it.
      mordavel::KeptState state;
      if (presses == 30 && mordavel::decodeKept(bytes, state)) write(mordavel::encodeKept(state, 1));
    }
  std::printf("%d seeds in %s\n", n, folder.c_str());
  return 0;
}
