#include "ui/web/web_keep.h"

#include <emscripten/emscripten.h>

#include <bitset>
#include <charconv>
#include <chrono>
#include <vector>

#include "app/game.h"
#include "formats/scores.h"

// The storage's side, in web_page.js (Module.page.store).
// clang-format off
// The kept snapshot (which 0), story (1) or score record (2): its length in
// bytes, -1 when nothing is kept, -2 when what is kept is not even encoded
// as it should be.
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
EM_JS(int, store_keep_scores, (const char* record, const char* place, const char* brokenWhy), {
  return Module.page.store.keepScores(UTF8ToString(record), UTF8ToString(place),
                                      brokenWhy ? UTF8ToString(brokenWhy) : null) ? 1 : 0;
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

// The rooms seen so far ride in the snapshot's note, as the desktop's do.
std::string writeNote(std::uint32_t roomsSeen) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, roomsSeen, 16).ptr;
  return "rooms-seen " + std::string(digits, end) + "\n";
}

std::uint32_t readRoomsSeen(const std::string& note) {
  const std::string name = "rooms-seen ";
  const std::size_t at = note.find(name);
  if (at != 0 && (at == std::string::npos || note[at - 1] != '\n')) return 0;
  std::uint32_t rooms = 0;
  const char* from = note.data() + at + name.size();
  std::from_chars(from, note.data() + note.size(), rooms, 16);
  return rooms & 0xFFFFEu;  // rooms 1..19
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
  roomsSeen_ = readRoomsSeen(kept.info.note);
  ended_ = game_.app.gameEnded;
  fresh_ = false;
  store_resumed(static_cast<double>(kept.info.keptAt), static_cast<int>(story.size()));
  return true;
}

void PageKeeper::seeRoom() {
  const std::uint16_t room = game_.app.currentRm;
  if (room >= 1 && room <= 19) roomsSeen_ |= 1u << room;
}

void PageKeeper::keep(const std::string& told) {
  story_.append(told);
  seeRoom();
  if (game_.app.gameEnded != ended_) {
    ended_ = game_.app.gameEnded;
    if (ended_) record();
  }
  if (stopped_) return;
  // An ended game is not kept; its story is, for the game after a restart.
  const std::string state =
      ended_ ? std::string()
             : keepGame(game_, KeptInfo{story_.mark(), secondsNow(), writeNote(roomsSeen_)});
  if (store_keep(state.data(), static_cast<int>(state.size()), told.data(),
                 static_cast<int>(told.size()), fresh_ ? 1 : 0) == 0)
    stopped_ = true;
  fresh_ = false;
}

void PageKeeper::record() {
  const std::int32_t player = game_.app.localPlayerID;
  ScoreLine line;
  line.when = secondsNow();
  line.escaped = game_.entities.GetEntityPtr(player) != nullptr;
  line.score = game_.players.GetScore(player);
  line.rooms = static_cast<std::int32_t>(std::bitset<32>(roomsSeen_).count());
  for (const TPlayer& p : game_.players.players())
    if (p.id == player) line.kills = p.nFrags;
  for (const t_inventory& held : game_.inventory.lines())
    if (held.EntityID == player &&
        game_.objectTypes.GetCategoryByID(held.itemID) == category::Treasure)
      line.treasure += held.qty;
  roomsSeen_ = 0;

  std::string text, why;
  std::vector<ScoreLine> lines;
  const int found = readKept(2, text);
  if (found == -2 || (found >= 0 && !decodeRecord(text, lines, why))) {
    if (why.empty()) why = "it is not a score record";
    lines.clear();
  }
  const std::string place = placeInRecord(lines, line);
  lines.push_back(line);
  store_keep_scores(encodeRecord(boundedRecord(std::move(lines))).c_str(), place.c_str(),
                    why.empty() ? nullptr : why.c_str());
}

}  // namespace mordavel
