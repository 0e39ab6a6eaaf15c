// The kept game's bytes: the frame (magic, version, length, checksum) and
// the payload's layout, written and read field by field, little-endian.
// Reading trusts nothing: every count is bounded by what the bytes left can
// hold before anything is made of it.
#include <cstring>

#include "keep/kept_state.h"

namespace mordavel {

namespace {

constexpr char kMagic[8] = {'M', 'O', 'R', 'D', 'K', 'E', 'P', 'T'};
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kChecksumAt = 16;

// Bounds of what a game can hold, far beyond any game played.
constexpr std::size_t kMaxText = 16 * 1024;
constexpr std::size_t kMaxRecords = 100000;

class Writer {
 public:
  void u8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v) { le(v, 2); }
  void u32(std::uint32_t v) { le(v, 4); }
  void u64(std::uint64_t v) { le(v, 8); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void text(const std::string& s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out += s;
  }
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
// fault stays the first one.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  void section(const char* name) { section_ = name; }
  std::uint8_t u8() { return static_cast<std::uint8_t>(le(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(le(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(le(4)); }
  std::uint64_t u64() { return le(8); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
  // A yes or no: 0 or 1 and nothing else.
  bool flag() { return bits(1) != 0; }
  // A byte of which only the low `n` bits may be set.
  std::uint8_t bits(int n) {
    const std::uint8_t v = u8();
    if (v >> n) fail("a flag of " + std::to_string(v) + " in the " + section_);
    return v;
  }
  std::string text(std::size_t max = kMaxText) {
    const std::uint32_t size = u32();
    if (size > max) {
      fail("a text of " + std::to_string(size) + " bytes in the " + section_);
      return {};
    }
    if (!have(size)) return {};
    std::string s(bytes_.substr(at_, size));
    at_ += size;
    return s;
  }
  // A count of records each at least `leastBytes` long.
  std::size_t count(std::size_t leastBytes) {
    const std::uint32_t n = u32();
    if (n > kMaxRecords || std::uint64_t{n} * leastBytes > bytes_.size() - at_) {
      fail(std::to_string(n) + " records in the " + section_ + ", more than the snapshot holds");
      return 0;
    }
    return n;
  }
  void expectEnd() {
    if (ok() && at_ != bytes_.size())
      fault_ = std::to_string(bytes_.size() - at_) + " bytes left over after the game";
  }

  bool ok() const { return fault_.empty(); }
  const std::string& fault() const { return fault_; }

 private:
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

void writePayload(Writer& w, const KeptState& k) {
  w.u64(k.info.story.length);
  w.u32(k.info.story.crc);
  w.i64(k.info.keptAt);
  w.text(k.info.note.substr(0, kMaxNoteBytes));

  for (const std::uint32_t word : k.chance.words) w.u32(word);
  w.u32(k.chance.next);
  w.u8(k.chance.hasClock ? 1 : 0);
  w.u32(k.chance.clock);

  w.u16(k.currentRm);
  w.u16(k.currentSection);
  w.i32(k.localPlayerID);
  w.u8(k.playerDead);
  w.u8(k.gameEnded ? 1 : 0);

  w.count(k.rooms);
  for (const auto& r : k.rooms) {
    for (const std::int32_t v : {r.id, r.n, r.s, r.e, r.w, r.u}) w.i32(v);
    w.u16(r.d);
  }
  w.count(k.triggers);
  for (const auto& t : k.triggers) {
    w.u16(t.id);
    w.u8(t.isEnabled);
  }

  w.count(k.sections);
  for (const auto& s : k.sections) {
    w.u16(s.id);
    w.text(s.desc);
    for (const auto& p : s.paths) {
      w.u16(p.id);
      w.text(p.text);
    }
  }
  w.count(k.choices);
  for (const auto& c : k.choices) {
    w.u16(c.id);
    w.text(c.desc);
    w.u16(c.roomNum);
    w.u16(c.actionItem);
    w.i32(c.actionValue);
    w.u8(c.isActive);
  }

  w.i32(k.numEntities);
  w.count(k.entities);
  for (const auto& e : k.entities) {
    w.i32(e.id);
    w.u8(e.category);
    w.u8(e.objectType);
    w.text(e.name);
    w.text(e.desc);
    w.text(e.location);
    for (const std::uint8_t flag :
         {e.canTake, e.isAlerted, e.isUsable, e.disableAfterUse, e.isEnabled, e.isDead})
      w.u8(flag);
    w.u16(e.roomNum);
    w.i32(e.ownerID);
    w.i32(e.teamID);
    w.i32(e.hp);
    w.u16(e.dexterity);
    w.u16(e.strength);
    w.u16(e.perception);
    w.i32(e.weapon1ID);
    w.i32(e.armor1ID);
  }

  w.i32(k.numInvItems);
  w.count(k.lines);
  for (const auto& l : k.lines)
    for (const std::int32_t v : {l.id, l.EntityID, l.itemID, l.qty}) w.i32(v);

  w.i32(k.numPlayers);
  w.count(k.players);
  for (const auto& p : k.players) {
    w.i32(p.id);
    w.text(p.name);
    w.i32(p.nFrags);
    w.i32(p.score);
    w.i32(p.teamID);
  }

  w.u8(k.choiceBtnNum);
  w.u32(k.nextButtonId);
  w.count(k.actions);
  for (const auto& a : k.actions) {
    w.u16(a.category);
    w.i32(a.target);
    w.u32(a.btnGadgetID);
    w.u8(a.row);
    w.text(a.label);
  }
  std::uint8_t shown = 0;
  for (std::size_t i = 0; i < k.fixedShown.size(); ++i)
    if (k.fixedShown[i]) shown |= static_cast<std::uint8_t>(1u << i);
  w.u8(shown);
  w.count(k.pictures);
  for (const auto& p : k.pictures) w.text(p);
}

// Reads the layout of format 1. The records' own byte flags are read as
// they are and left to checkKept, as every other rule of the game.
void readPayload(Reader& r, KeptState& k) {
  r.section("story mark");
  k.info.story.length = r.u64();
  k.info.story.crc = r.u32();
  k.info.keptAt = r.i64();
  k.info.note = r.text(kMaxNoteBytes);

  r.section("dice");
  for (std::uint32_t& word : k.chance.words) word = r.u32();
  k.chance.next = r.u32();
  k.chance.hasClock = r.flag();
  k.chance.clock = r.u32();

  r.section("application");
  k.currentRm = r.u16();
  k.currentSection = r.u16();
  k.localPlayerID = r.i32();
  k.playerDead = r.u8();
  k.gameEnded = r.flag();

  r.section("rooms");
  k.rooms.resize(r.count(26));
  for (auto& room : k.rooms) {
    for (std::int32_t* v : {&room.id, &room.n, &room.s, &room.e, &room.w, &room.u}) *v = r.i32();
    room.d = r.u16();
  }
  r.section("triggers");
  k.triggers.resize(r.count(3));
  for (auto& t : k.triggers) {
    t.id = r.u16();
    t.isEnabled = r.u8();
  }

  r.section("story sections");
  k.sections.resize(r.count(2 + 4 + 6 * 6));
  for (auto& s : k.sections) {
    s.id = r.u16();
    s.desc = r.text();
    for (auto& p : s.paths) {
      p.id = r.u16();
      p.text = r.text();
    }
  }
  r.section("choices");
  k.choices.resize(r.count(15));
  for (auto& c : k.choices) {
    c.id = r.u16();
    c.desc = r.text();
    c.roomNum = r.u16();
    c.actionItem = r.u16();
    c.actionValue = r.i32();
    c.isActive = r.u8();
  }

  r.section("entities");
  k.numEntities = r.i32();
  k.entities.resize(r.count(52));
  for (auto& e : k.entities) {
    e.id = r.i32();
    e.category = r.u8();
    e.objectType = r.u8();
    e.name = r.text();
    e.desc = r.text();
    e.location = r.text();
    for (std::uint8_t* flag :
         {&e.canTake, &e.isAlerted, &e.isUsable, &e.disableAfterUse, &e.isEnabled, &e.isDead})
      *flag = r.u8();
    e.roomNum = r.u16();
    e.ownerID = r.i32();
    e.teamID = r.i32();
    e.hp = r.i32();
    e.dexterity = r.u16();
    e.strength = r.u16();
    e.perception = r.u16();
    e.weapon1ID = r.i32();
    e.armor1ID = r.i32();
  }

  r.section("inventory");
  k.numInvItems = r.i32();
  k.lines.resize(r.count(16));
  for (auto& l : k.lines)
    for (std::int32_t* v : {&l.id, &l.EntityID, &l.itemID, &l.qty}) *v = r.i32();

  r.section("players");
  k.numPlayers = r.i32();
  k.players.resize(r.count(20));
  for (auto& p : k.players) {
    p.id = r.i32();
    p.name = r.text();
    p.nFrags = r.i32();
    p.score = r.i32();
    p.teamID = r.i32();
  }

  r.section("buttons");
  k.choiceBtnNum = r.u8();
  k.nextButtonId = r.u32();
  k.actions.resize(r.count(15));
  for (auto& a : k.actions) {
    a.category = r.u16();
    a.target = r.i32();
    a.btnGadgetID = r.u32();
    a.row = r.u8();
    a.label = r.text();
  }
  const std::uint8_t shown = r.bits(static_cast<int>(k.fixedShown.size()));
  for (std::size_t i = 0; i < k.fixedShown.size(); ++i) k.fixedShown[i] = (shown >> i) & 1u;
  r.section("pictures");
  k.pictures.resize(r.count(4));
  for (auto& p : k.pictures) p = r.text();
  r.expectEnd();
}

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
  payload.out.reserve(8192);  // a game in its middle: some 6 KB
  writePayload(payload, state);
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
  Reader r(bytes.substr(kHeaderBytes));
  readPayload(r, read);
  if (!r.ok()) return refused(r.fault());
  state = std::move(read);
  LoadResult result;
  result.ok = true;
  result.info = state.info;
  return result;
}

LoadResult readKeptInfo(std::string_view bytes) {
  KeptState state;
  return decodeKept(bytes, state);
}

}  // namespace mordavel
