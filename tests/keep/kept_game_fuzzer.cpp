// libFuzzer over the kept game's loader, from memory: the frame, the
// payload's reading, the rules, and the restored game playing on. Built and
// run by tools/fuzz-keep.sh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keep/kept_game.h"
#include "keep/kept_kinds.h"
#include "keep/kept_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mordavel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  testing::QuietPlatform platform;
  SteppedClock clock(1);
  Game game(platform, clock);
  const std::string before = encodeKept(captureGame(game));

  const LoadResult result = restoreGame(game, bytes);
  if (!result.ok) {
    // Refused in one line, the fresh game untouched.
    if (result.reason.empty() || result.reason.find('\n') != std::string::npos) __builtin_trap();
    if (encodeKept(captureGame(game)) != before || !platform.buttons.empty()) __builtin_trap();
    return 0;
  }
  // Taken up whole: kept again it gives the same bytes, and it plays on. A
  // game of an older format is kept again in this one, which must then give
  // itself back.
  if (!readKeptInfo(bytes).ok) __builtin_trap();
  const std::string again = testing::keptBytes(game, result.info);
  if (result.format == kKeptFormat) {
    if (again != bytes) __builtin_trap();
  } else {
    testing::QuietPlatform otherPlatform;
    SteppedClock otherClock(1);
    Game other(otherPlatform, otherClock);
    const LoadResult reread = restoreGame(other, again);
    if (!reread.ok || reread.format != kKeptFormat ||
        testing::keptBytes(other, reread.info) != again)
      __builtin_trap();
  }
  for (std::uint32_t pick = 0; pick < 6; ++pick) {
    clock.tick();
    platform.send(Event::Kind::Tick);
    const auto choices = platform.pressable();
    if (!choices.empty()) platform.send(Event::Kind::Press, choices[pick % choices.size()]);
  }
  return 0;
}
