#include "ui/web/web_keep.h"

#include <emscripten/emscripten.h>

#include <chrono>

#include "app/game.h"

// The storage's side, in web_page.js (Module.page.store).
// clang-format off
// The kept snapshot (which 0) or story (1): its length in bytes, -1 when
// nothing is kept, -2 when what is kept is not even encoded as it should be.
EM_JS(int, store_kept_length, (int which), {
  return Module.page.store.keptLength(which);
});
EM_JS(void, store_kept_copy, (int which, char* into), {
  const bytes = Module.page.store.keptBytes(which);
  HEAPU8.set(bytes, into);
});
EM_JS(void, store_resumed, (double keptAt, int storyLength), {
  Module.page.store.resumed(keptAt, storyLength);
});
EM_JS(int, store_move_aside, (const char* why), {
  return Module.page.store.moveAside(UTF8ToString(why)) ? 1 : 0;
});
EM_JS(int, store_keep, (const char* state, int stateLength, const char* told, int toldLength,
                        int fresh), {
  return Module.page.store.keep(HEAPU8.subarray(state, state + stateLength),
                                UTF8ToString(told, toldLength), fresh !== 0) ? 1 : 0;
});
// clang-format on

namespace mordavel {

namespace {

// -1 nothing kept, -2 not readable, else the length read.
int readKept(int which, std::string& into) {
  const int length = store_kept_length(which);
  if (length < 0) return length;
  into.assign(static_cast<std::size_t>(length), '\0');
  if (length > 0) store_kept_copy(which, into.data());
  return length;
}

std::int64_t secondsNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

bool PageKeeper::resume(Platform& platform) {
  std::string state, story;
  const int found = readKept(0, state);
  if (found == -1) return false;
  std::string why;
  LoadResult kept;
  if (found == -2 || readKept(1, story) == -2) {
    why = "it is not a kept game";
  } else if (kept = readKeptInfo(state); !kept) {
    why = kept.reason;
  } else if (story.size() < kept.info.story.length) {
    why = "its story is shorter than the game";
  } else {
    // A story written before a snapshot that was never written has a tail
    // that belongs to no game: it goes.
    story.resize(static_cast<std::size_t>(kept.info.story.length));
    if (StoryChecksum::of(story) != kept.info.story)
      why = "its story does not belong to it";
    else if (const LoadResult restored = restoreGame(game_, state); !restored)
      why = restored.reason;
  }
  if (!why.empty()) {
    // Never lost: when it cannot be moved aside, it stays, and this game is
    // not kept over it.
    if (store_move_aside(why.c_str()) == 0) stopped_ = true;
    return false;
  }
  platform.appendStory(story);
  story_ = StoryChecksum(kept.info.story);
  fresh_ = false;
  store_resumed(static_cast<double>(kept.info.keptAt), static_cast<int>(story.size()));
  return true;
}

void PageKeeper::keep(const std::string& told) {
  story_.append(told);
  if (stopped_) return;
  // An ended game is not kept; its story is, for the game after a restart.
  const std::string state =
      game_.app.gameEnded ? std::string() : keepGame(game_, KeptInfo{story_.mark(), secondsNow(), {}});
  if (store_keep(state.data(), static_cast<int>(state.size()), told.data(),
                 static_cast<int>(told.size()), fresh_ ? 1 : 0) == 0)
    stopped_ = true;
  fresh_ = false;
}

}  // namespace mordavel
