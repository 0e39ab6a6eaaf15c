// The kept game's bytes: the frame (magic, version, length, checksum) and
// the payload, every number little-endian. The payload's layout is listed
// once, below, and run by a Writer, a Reader and a Sizer, so the bytes
// written, the bytes read and the bound on each count cannot drift apart.
// Reading trusts nothing: every count is bounded by what the bytes left can
// hold before anything is made of it.
#include <array>
#include <cstring>
#include <type_traits>

#include "keep/kept_state.h"

namespace mordavel {

namespace {

constexpr char kMagic[8] = {'M', 'O', 'R', 'D', 'K', 'E', 'P', 'T'};
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kChecksumAt = 16;

// Bounds of what a game can hold, far beyond any game played.
constexpr std::size_t kMaxText = 16 * 1024;
constexpr std::size_t kMaxRecords = 100000;

// The layout of the payload, once: each record's fields in the order of
// their bytes, and what each format added (each visitor's `format`). The
// Writer and the Reader run it on the state; the Sizer runs it on a blank
// record for the least bytes one takes, which bounds a count of records
// before any is read. Each visitor has section() (the part
// a fault is told in), the numbers u8() to i64(), flag() (a bool as a byte
// 0 or 1), bits() (bools packed into one byte), text() (a length, then the
// bytes) and count() (a list's length).
//
// The Writer and the Sizer take a record const and the Reader fills it, so
// fields() takes R, which Of<R, T> lets be T or const T.
//
// The records' own byte flags are read as they are and left to checkKept,
// as every other rule of the game; only the bools must be 0 or 1 to read.
template <class R, class T>
using Of = std::enable_if_t<std::is_same_v<std::remove_const_t<R>, T>, int>;

// A list: its count, then its records.
template <class V, class List>
void records(V& v, List& list) {
  v.count(list);
  for (auto& record : list) fields(v, record);
}

template <class V, class R, Of<R, KeptState::Room> = 0>
void fields(V& v, R& room) {
  for (auto* field : {&room.id, &room.n, &room.s, &room.e, &room.w, &room.u}) v.i32(*field);
  v.u16(room.d);
}

// A room entered.
template <class V, class R, Of<R, std::uint16_t> = 0>
void fields(V& v, R& room) {
  v.u16(room);
}

template <class V, class R, Of<R, CastleWalk::Link> = 0>
void fields(V& v, R& link) {
  v.u16(link.from);
  v.u8(link.direction);
  v.u16(link.to);
}

template <class V, class R, Of<R, KeptState::Trigger> = 0>
void fields(V& v, R& trigger) {
  v.u16(trigger.id);
  v.u8(trigger.isEnabled);
}

template <class V, class R, Of<R, TStorySection> = 0>
void fields(V& v, R& section) {
  v.u16(section.id);
  v.text(section.desc);
  for (auto& path : section.paths) {
    v.u16(path.id);
    v.text(path.text);
  }
}

template <class V, class R, Of<R, TChoice> = 0>
void fields(V& v, R& choice) {
  v.u16(choice.id);
  v.text(choice.desc);
  v.u16(choice.roomNum);
  v.u16(choice.actionItem);
  v.i32(choice.actionValue);
  v.u8(choice.isActive);
}

template <class V, class R, Of<R, t_entity> = 0>
void fields(V& v, R& e) {
  v.i32(e.id);
  v.u8(e.category);
  v.u8(e.objectType);
  v.text(e.name);
  v.text(e.desc);
  v.text(e.location);
  for (auto* flag :
       {&e.canTake, &e.isAlerted, &e.isUsable, &e.disableAfterUse, &e.isEnabled, &e.isDead})
    v.u8(*flag);
  v.u16(e.roomNum);
  v.i32(e.ownerID);
  v.i32(e.teamID);
  v.i32(e.hp);
  v.u16(e.dexterity);
  v.u16(e.strength);
  v.u16(e.perception);
  v.i32(e.weapon1ID);
  v.i32(e.armor1ID);
}

template <class V, class R, Of<R, t_inventory> = 0>
void fields(V& v, R& line) {
  for (auto* field : {&line.id, &line.EntityID, &line.itemID, &line.qty}) v.i32(*field);
}

template <class V, class R, Of<R, TPlayer> = 0>
void fields(V& v, R& player) {
  v.i32(player.id);
  v.text(player.name);
  v.i32(player.nFrags);
  v.i32(player.score);
  v.i32(player.teamID);
}

template <class V, class R, Of<R, TActionData> = 0>
void fields(V& v, R& action) {
  v.u16(action.category);
  v.i32(action.target);
  v.u32(action.btnGadgetID);
  v.u8(action.row);
  v.text(action.label);
}

// A picture asked for: its path.
template <class V, class R, Of<R, std::string> = 0>
void fields(V& v, R& picture) {
  v.text(picture);
}

// The whole payload, as every format so far lays it out: format 2 added
// the map (the rooms entered, the exits taken) after the rooms.
template <class V, class R, Of<R, KeptState> = 0>
void fields(V& v, R& k) {
  v.section("story mark");
  v.u64(k.info.story.length);
  v.u32(k.info.story.crc);
  v.i64(k.info.keptAt);
  v.text(k.info.note, kMaxNoteBytes);

  v.section("dice");
  for (auto& word : k.chance.words) v.u32(word);
  v.u32(k.chance.next);
  v.flag(k.chance.hasClock);
  v.u32(k.chance.clock);

  v.section("application");
  v.u16(k.currentRm);
  v.u16(k.currentSection);
  v.i32(k.localPlayerID);
  v.u8(k.playerDead);
  v.flag(k.gameEnded);

  v.section("rooms");
  records(v, k.rooms);
  if (v.format >= 2) {
    v.section("map");
    records(v, k.walk.entered);
    records(v, k.walk.taken);
  }
  v.section("triggers");
  records(v, k.triggers);
  v.section("story sections");
  records(v, k.sections);
  v.section("choices");
  records(v, k.choices);

  v.section("entities");
  v.i32(k.numEntities);
  records(v, k.entities);
  v.section("inventory");
  v.i32(k.numInvItems);
  records(v, k.lines);
  v.section("players");
  v.i32(k.numPlayers);
  records(v, k.players);

  v.section("buttons");
  v.u8(k.choiceBtnNum);
  v.u32(k.nextButtonId);
  records(v, k.actions);
  v.bits(k.fixedShown);
  v.section("pictures");
  records(v, k.pictures);
}

// The least bytes a record takes: its numbers, its texts and lists empty.
class Sizer {
 public:
  std::uint32_t format = kKeptFormat;
  void section(const char*) {}
  void u8(std::uint8_t) { bytes += 1; }
  void u16(std::uint16_t) { bytes += 2; }
  void u32(std::uint32_t) { bytes += 4; }
  void u64(std::uint64_t) { bytes += 8; }
  void i32(std::int32_t) { bytes += 4; }
  void i64(std::int64_t) { bytes += 8; }
  void flag(bool) { bytes += 1; }
  template <std::size_t N>
  void bits(const std::array<bool, N>&) {
    bytes += 1;
  }
  void text(const std::string&, std::size_t = 0) { bytes += 4; }
  template <class List>
  void count(const List&) {
    bytes += 4;
  }
  std::size_t bytes = 0;
};

template <class Record>
std::size_t leastBytes() {
  Sizer sizer;
  const Record blank{};
  fields(sizer, blank);
  return sizer.bytes;
}

class Writer {
 public:
  std::uint32_t format = kKeptFormat;
  void section(const char*) {}
  void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v) { le(v, 2); }
  void u32(std::uint32_t v) { le(v, 4); }
  void u64(std::uint64_t v) { le(v, 8); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void flag(bool v) { u8(v ? 1 : 0); }
  // Yes-or-no flags in one byte, the first in the lowest bit.
  template <std::size_t N>
  void bits(const std::array<bool, N>& flags) {
    std::uint8_t v = 0;
    for (std::size_t i = 0; i < N; ++i)
      if (flags[i]) v |= static_cast<std::uint8_t>(1u << i);
    u8(v);
  }
  void text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out += s;
  }
  // A text with a bound of its own (the note) is cut to it: the reader
  // refuses more.
  void text(const std::string& s, std::size_t max) { text(s.substr(0, max)); }
  template <class List>
  void count(const List& list) {
    u32(static_cast<std::uint32_t>(list.size()));
  }
  std::string out;

 private:
  // A byte at a time: push_back stays inline, where a call to append would
  // cost more than the bytes.
  void le(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
  }
};

// Reads until the first fault; after it every read gives zero and the
// fault stays the first one. Numbers are taken by reference to their exact
// type, so a field whose type changes stops compiling here rather than
// changing the bytes unnoticed.
class Reader {
 public:
  Reader(std::string_view bytes, std::uint32_t version) : format(version), bytes_(bytes) {}

  const std::uint32_t format;

  void section(const char* name) { section_ = name; }
  void u8(std::uint8_t& v) { v = static_cast<std::uint8_t>(le(1)); }
  void u16(std::uint16_t& v) { v = static_cast<std::uint16_t>(le(2)); }
  void u32(std::uint32_t& v) { v = static_cast<std::uint32_t>(le(4)); }
  void u64(std::uint64_t& v) { v = le(8); }
  void i32(std::int32_t& v) { v = static_cast<std::int32_t>(le(4)); }
  void i64(std::int64_t& v) { v = static_cast<std::int64_t>(le(8)); }
  // A yes or no: 0 or 1 and nothing else.
  void flag(bool& v) { v = lowBits(1) != 0; }
  template <std::size_t N>
  void bits(std::array<bool, N>& flags) {
    const std::uint8_t v = lowBits(N);
    for (std::size_t i = 0; i < N; ++i) flags[i] = (v >> i) & 1u;
  }
  void text(std::string& s, std::size_t max = kMaxText) {
    std::uint32_t size = 0;
    u32(size);
    if (size > max) {
      fail("a text of " + std::to_string(size) + " bytes in the " + section_);
      return;
    }
    if (!have(size)) return;
    s = bytes_.substr(at_, size);
    at_ += size;
  }
  // A count of records, each at least leastBytes() long, makes the list
  // that long.
  template <class List>
  void count(List& list) {
    list.resize(records(leastBytes<typename List::value_type>()));
  }
  void expectEnd() {
    if (ok() && at_ != bytes_.size())
      fault_ = std::to_string(bytes_.size() - at_) + " bytes left over after the game";
  }

  bool ok() const { return fault_.empty(); }
  const std::string& fault() const { return fault_; }

 private:
  // A byte of which only the low `n` bits may be set.
  std::uint8_t lowBits(std::size_t n) {
    const auto v = static_cast<std::uint8_t>(le(1));
    if (v >> n) fail("a flag of " + std::to_string(v) + " in the " + section_);
    return v;
  }
  std::size_t records(std::size_t leastBytes) {
    std::uint32_t n = 0;
    u32(n);
    if (n > kMaxRecords || std::uint64_t{n} * leastBytes > bytes_.size() - at_) {
      fail(std::to_string(n) + " records in the " + section_ + ", more than the snapshot holds");
      return 0;
    }
    return n;
  }
  bool have(std::size_t n) {
    if (!ok()) return false;
    if (bytes_.size() - at_ < n) {
      fail("cut short in the " + std::string(section_));
      return false;
    }
    return true;
  }
  std::uint64_t le(int n) {
    if (!have(static_cast<std::size_t>(n))) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
      v |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  void fail(const std::string& why) {
    if (ok()) fault_ = why;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  const char* section_ = "header";
  std::string fault_;
};

std::uint32_t readLe32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return v;
}

LoadResult refused(std::string why) {
  LoadResult result;
  result.reason = std::move(why);
  return result;
}

}  // namespace

std::string encodeKept(const KeptState& state, std::uint32_t version) {
  Writer payload;
  payload.format = version;
  payload.out.reserve(8192);  // a game in its middle: some 6 KB
  fields(payload, state);
  Writer w;
  w.out.append(kMagic, sizeof kMagic);
  w.u32(version);
  w.u32(static_cast<std::uint32_t>(payload.out.size()));
  const std::uint32_t crc = crc32(payload.out, crc32(w.out));
  w.u32(crc);
  return w.out + payload.out;
}

LoadResult decodeKept(std::string_view bytes, KeptState& state) {
  if (bytes.empty()) return refused("empty");
  if (bytes.size() < sizeof kMagic) {
    if (std::memcmp(bytes.data(), kMagic, bytes.size()) == 0) return refused("cut short");
    return refused("not a kept Mordavel game");
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return refused("not a kept Mordavel game");
  if (bytes.size() > kMaxKeptBytes)
    return refused("larger than any kept game (" + std::to_string(bytes.size()) + " bytes)");
  if (bytes.size() < kHeaderBytes) return refused("cut short");
  const std::uint32_t version = readLe32(bytes, 8);
  const std::uint64_t whole = kHeaderBytes + std::uint64_t{readLe32(bytes, 12)};
  if (bytes.size() < whole)
    return refused("cut short: " + std::to_string(bytes.size()) + " of " + std::to_string(whole) +
                   " bytes");
  if (bytes.size() > whole)
    return refused(std::to_string(bytes.size() - whole) + " bytes after its end");
  const std::uint32_t crc = crc32(bytes.substr(kHeaderBytes), crc32(bytes.substr(0, kChecksumAt)));
  if (crc != readLe32(bytes, kChecksumAt)) return refused("damaged: its checksum does not match");
  if (version > kKeptFormat)
    return refused("made by a newer version of Mordavel (format " + std::to_string(version) +
                   "; this one reads up to " + std::to_string(kKeptFormat) + ")");
  if (version == 0) return refused("of an unknown format 0");

  KeptState read;
  Reader r(bytes.substr(kHeaderBytes), version);
  fields(r, read);
  r.expectEnd();
  if (!r.ok()) return refused(r.fault());
  // A game kept before the map: its map holds the room the player is in.
  if (version < 2 && read.currentRm != 0) read.walk.entered = {read.currentRm};
  state = std::move(read);
  LoadResult result;
  result.ok = true;
  result.info = state.info;
  result.format = version;
  return result;
}

LoadResult readKeptInfo(std::string_view bytes) {
  KeptState state;
  return decodeKept(bytes, state);
}

}  // namespace mordavel
