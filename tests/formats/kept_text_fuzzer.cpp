// libFuzzer over the readers of the score record and the window's settings,
// the two kept files a player may edit: whatever the bytes, a reader either
// refuses them with a one-line reason or reads values that write back to a
// text it reads again alike, and the record's tables can be made of them.
// Built and run by tools/fuzz-keep.sh --texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "keep/kept_game.h"
#include "formats/scores.h"
#include "formats/settings.h"

namespace {

using namespace mordavel;

void refusedInOneLine(const std::string& why) {
  if (why.empty() || why.find('\n') != std::string::npos) __builtin_trap();
}

void readRecord(const std::string& text) {
  std::vector<ScoreLine> lines;
  std::string why;
  if (!decodeRecord(text, lines, why)) return refusedInOneLine(why);
  std::vector<ScoreLine> again;
  if (!decodeRecord(encodeRecord(lines), again, why) || again != lines) __builtin_trap();
  recordTable(lines);
  recordSummary(lines);
  placeInRecord(lines, lines.empty() ? ScoreLine{} : lines.back());
}

void readSettings(const std::string& text) {
  WindowSettings settings;
  std::string why;
  if (!decodeSettings(text, settings, why)) return refusedInOneLine(why);
  WindowSettings again;
  if (!decodeSettings(encodeSettings(settings), again, why) || again != settings) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  readRecord(bytes);
  readSettings(bytes);
  // The bytes as the lines of a record whose checksum holds, so that the
  // fuzzer reaches the lines themselves, not only the checksum.
  const std::string body = "mordavel scores 1\n" + bytes;
  char end[16];
  std::snprintf(end, sizeof end, "end %08x\n", crc32(body));
  readRecord(body + end);
  return 0;
}
