/*
 * Builds the kept games that the tests and the fuzzer hand to restoreGame. keptBytes encodes a
 * game as captured, with only its info replaced. QuietPlatform and QuietGame drive a game by
 * ticking the clock and pressing one of the pressable buttons, and playedSnapshot plays a seeded
 * game for a given number of presses. baseState is one fixed game at seed 42 after a single press.
 * Every bad kind starts from it, either by editing its encoded bytes or by changing one field of
 * its KeptState before encoding, and badSnapshots pairs each with the text its refusal must
 * contain.
 */
#include "keep/kept_kinds.h"

#include <functional>
#include <random>

#include "keep/kept_game.h"
#include "keep/kept_state.h"

namespace mordavel::testing {

// Only the info is replaced, so one game can be kept under any info while every other field is
// exactly what captureGame saw.
std::string keptBytes(const Game& game, const KeptInfo& info) {
  KeptState state = captureGame(game);
  state.info = info;
  return encodeKept(state);
}

// Action buttons come first, then whichever of the four listed fixed buttons are marked shown, in
// that order; step picks by index into this list, so the order decides which button a given pick
// presses.
std::vector<WidgetId> QuietPlatform::pressable() const {
  std::vector<WidgetId> out;
  for (const auto& [id, on] : buttons) out.push_back(id);
  for (WidgetId w :
       {widget::ConsumeBtn, widget::StatsBtn, widget::InventoryBtn, widget::RestartGameBtn}) {
    auto it = shown.find(w);
    if (it != shown.end() && it->second) out.push_back(w);
  }
  return out;
}

QuietGame::QuietGame(std::uint32_t seed) : clock(seed) {
  // The Game is made in the body, after the platform and clock members it is handed already exist.
  game = std::make_unique<Game>(platform, clock);
  // Shown at the window's opening, as every front end does.
  for (WidgetId w : kFixedButtons) platform.shown[w] = w != widget::RestartGameBtn;
  game->app.Init();
}

// The clock ticks and a Tick is sent before any press. The pick wraps by the choice count: with 5
// choices, pick 12 presses choices[2]. With nothing pressable, the step only ticks.
void QuietGame::step(std::uint32_t pick) {
  clock.tick();
  platform.send(Event::Kind::Tick);
  const std::vector<WidgetId> choices = platform.pressable();
  if (!choices.empty()) platform.send(Event::Kind::Press, choices[pick % choices.size()]);
}

// Both the clock and the sequence of picks come from seed, so the same seed and number of presses
// give the same bytes. The info's product wraps in 32 bits: seed 7 gives 1401181143.
std::string playedSnapshot(std::uint32_t seed, int presses) {
  QuietGame g(seed);
  std::mt19937 pick(seed);
  for (int i = 0; i < presses; ++i) g.step(pick());
  return keptBytes(*g.game, KeptInfo{{1000u + seed, seed * 2654435761u}, 1700000000, "seed"});
}

namespace {

// Each held button is matched to its action record by gadget id; r stays null when none matches.
// The loop breaks after the first press, so at most one button is pressed, and the state is
// captured only after a further tick.
KeptState baseState() {
  QuietGame g(42);
  for (const auto& [id, on] : g.platform.buttons) {
    // The sword's take button: the second of "Go East", "Examine Sword",
    // "Take Sword".
    const TActionData* r = nullptr;
    for (const auto& a : g.game->window.actionRecords())
      if (a.btnGadgetID == id) r = &a;
    if (r && r->category == 10) {
      g.platform.send(Event::Kind::Press, id);
      break;
    }
  }
  g.clock.tick();
  g.platform.send(Event::Kind::Tick);
  KeptState k = captureGame(*g.game);
  k.info = KeptInfo{{5000, 0x12345678u}, 1700000000, "base"};
  return k;
}

// Little-endian, lowest byte first. operator[] does no bounds checking, so at + 4 must not exceed
// the string's size.
void putLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}

// A bad state: the base with one thing changed.
BadKept changed(std::string name, std::string reason, const std::function<void(KeptState&)>& f) {
  // Each kind replays the seed-42 game from scratch, so one kind's edit never leaks into another.
  KeptState k = baseState();
  f(k);
  return {std::move(name), encodeKept(k), std::move(reason)};
}

// If no entity has the id, the first entity is returned, so an edit then falls on the player's
// figure.
t_entity& entity(KeptState& k, std::int32_t id) {
  for (t_entity& e : k.entities)
    if (e.id == id) return e;
  return k.entities.front();
}

// Finds the first record that has a shown button; if none has one, the first record is returned.
TActionData& shownButton(KeptState& k) {
  for (TActionData& a : k.actions)
    if (a.btnGadgetID != widget::None) return a;
  return k.actions.front();
}

}  // namespace

std::string baseSnapshot() { return encodeKept(baseState()); }

// Only the checksum is recomputed, continuing the CRC of bytes 0..15 over the payload; version and
// length stay as they are. An edited payload therefore passes the checksum and is refused for its
// content. Anything shorter than the 20-byte header comes back unchanged.
std::string resealed(std::string b) {
  // The frame: magic 8, version 4, length 4, CRC-32 4, then the payload;
  // the CRC covers the first 16 bytes and the payload.
  if (b.size() < 20) return b;
  putLe32(b, 16, crc32(std::string_view(b).substr(20), crc32(std::string_view(b).substr(0, 16))));
  return b;
}

std::vector<BadKept> badSnapshots() {
  const std::string base = baseSnapshot();
  const std::size_t size = base.size();
  // flipped does not reseal. A flip at byte 14, bit 7, adds 8388608 to the length, so the frame
  // claims more bytes than exist and is refused as cut short rather than for its checksum.
  auto flipped = [&](std::size_t at, int bit) {
    std::string b = base;
    b[at] = static_cast<char>(b[at] ^ (1 << bit));
    return b;
  };
  // The payload ends with the fixed buttons' flags, the count of pictures
  // and the one picture, the castle entrance's.
  const std::string picture = "data/media/img/castle_entrance.jpg";
  // The picture name is 34 bytes, so its length field sits at size - 38, the count at size - 42
  // and the flags byte at size - 43.
  const std::size_t pictureLengthAt = size - picture.size() - 4;
  const std::size_t pictureCountAt = pictureLengthAt - 4;
  const std::size_t fixedFlagsAt = pictureCountAt - 1;
  // patched and flagged reseal, so their edits get past the checksum and reach the payload's
  // reading.
  auto patched = [&](std::size_t at, std::uint32_t v) {
    std::string b = base;
    putLe32(b, at, v);
    return resealed(b);
  };
  auto flagged = [&](std::size_t at, unsigned bits) {
    std::string b = base;
    b[at] = static_cast<char>(static_cast<unsigned char>(b[at]) | bits);
    return resealed(b);
  };

  // Each reason is matched as a substring. Magic followed by 5 << 20 (5242880) bytes of x is
  // refused for its size, not for a header made of x's. 0xFFFFFFF0 is 4294967280 and 0x7FFFFFFF is
  // 2147483647, the values named in those reasons.
  std::vector<BadKept> kinds = {
      {"empty", "", "empty"},
      {"a few bytes of the magic", base.substr(0, 4), "cut short"},
      {"a picture, not a kept game", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\1\1\0", 14),
       "not a kept"},
      {"text", "Mordavel, v1.0\n\nGAME INTRODUCTION\n", "not a kept"},
      {"the header alone", base.substr(0, 20), "cut short: 20 of"},
      {"cut in the header", base.substr(0, 15), "cut short"},
      {"cut in half", base.substr(0, size / 2), "cut short"},
      {"one byte short", base.substr(0, size - 1), "cut short"},
      {"one byte more", base + '\0', "1 bytes after its end"},
      {"a second copy after the first", base + base, "bytes after its end"},
      {"a bit flipped in the magic", flipped(3, 5), "not a kept"},
      {"a bit flipped in the version", flipped(9, 0), "checksum"},
      {"a bit flipped in the length", flipped(14, 7), "cut short"},
      {"a bit flipped in the checksum", flipped(17, 2), "checksum"},
      {"a bit flipped in the dice", flipped(40, 6), "checksum"},
      {"a bit flipped in the middle", flipped(size / 2, 3), "checksum"},
      {"a bit flipped in the last byte", flipped(size - 1, 0), "checksum"},
      {"larger than any kept game", std::string(base.substr(0, 8)) + std::string(5u << 20, 'x'),
       "larger than any"},
      {"a text of four gigabytes", patched(pictureLengthAt, 0xFFFFFFF0u), "a text of 4294967280"},
      {"two billion pictures", patched(pictureCountAt, 0x7FFFFFFFu), "more than the snapshot"},
      {"a fixed-button flag beyond the six", flagged(fixedFlagsAt, 0x80u), "a flag of"},
  };
  {
    KeptState k = baseState();
    // The second argument picks the format number written, so a good state is framed under one
    // format too new and one unknown.
    kinds.push_back({"from a newer version", encodeKept(k, kKeptFormat + 1), "newer version"});
    kinds.push_back({"of format 0", encodeKept(k, 0), "unknown format 0"});
  }

  using K = KeptState;
  // Each rule kind comes from changed, so frame and checksum are sound and only the check of the
  // game's rules can refuse it.
  const std::vector<BadKept> rules = {
      changed("dice of nothing but zeros", "zeros", [](K& k) { k.chance.words.fill(0); }),
      changed("dice beyond their words", "position 625", [](K& k) { k.chance.next = 625; }),
      changed("the player as entity 2", "entity 2, not 1", [](K& k) { k.localPlayerID = 2; }),
      changed("the player-dead flag 2", "player-dead flag is 2", [](K& k) { k.playerDead = 2; }),
      changed("the player in room 20", "room 20 out of range", [](K& k) { k.currentRm = 20; }),
      changed("the player in room 0 mid-game", "room 0 out of range",
              [](K& k) { k.currentRm = 0; }),
      changed("eighteen rooms", "18 rooms, not 19", [](K& k) { k.rooms.pop_back(); }),
      changed("rooms out of order", "where room 1 belongs",
              [](K& k) { std::swap(k.rooms[0], k.rooms[1]); }),
      changed("an exit to room 20", "leads to room 20", [](K& k) { k.rooms[5].e = 20; }),
      changed("an exit down to room 300", "leads to room 300", [](K& k) { k.rooms[8].d = 300; }),
      changed("a map room 20", "map holds room 20, out of range",
              [](K& k) { k.walk.entered.push_back(20); }),
      changed("a map room twice", "map holds room 6 twice",
              [](K& k) { k.walk.entered = {6, 6}; }),
      changed("a map without the player's room", "lacks the player's room 6",
              [](K& k) { k.walk.entered.clear(); }),
      changed("a map step into a room not entered", "is not between rooms entered",
              [](K& k) { k.walk.taken = {{6, East, 1}}; }),
      changed("a map step through no exit", "is no exit of it",
              [](K& k) {
                // Both rooms are entered, so the step passes the check on rooms entered and only
                // its direction is left to refuse.
                k.walk.entered = {6, 1};
                k.walk.taken = {{6, West, 1}};
              }),
      changed("a map step going 9", "going 9 to room 1 is no exit",
              [](K& k) {
                k.walk.entered = {6, 1};
                k.walk.taken = {{6, 9, 1}};
              }),
      changed("a map step kept twice", "is kept twice",
              [](K& k) {
                // One such step alone would pass; only its repetition is refused.
                k.walk.entered = {6, 1};
                k.walk.taken = {{6, East, 1}, {6, East, 1}};
              }),
      changed("a trigger missing", "16 triggers, not 17", [](K& k) { k.triggers.pop_back(); }),
      changed("triggers out of order", "where trigger 1 belongs",
              [](K& k) { std::swap(k.triggers[0], k.triggers[1]); }),
      changed("a trigger flag of 3", "a flag of 3", [](K& k) { k.triggers[0].isEnabled = 3; }),
      changed("a persistent trigger used up", "persistent yet used up",
              [](K& k) { k.triggers[4].isEnabled = 0; }),
      changed("a choice flag of 2", "a flag of 2",
              [](K& k) {
                k.choices.push_back(TChoice{1, "Pray", 6, 12, 4, 2});
              }),
      changed("entities made -1", "-1 entities made", [](K& k) { k.numEntities = -1; }),
      changed("an entity id 0", "entity 0: id out of range", [](K& k) { entity(k, 2).id = 0; }),
      changed("an entity id not yet made", "id out of range",
              [](K& k) { entity(k, 2).id = k.numEntities + 1; }),
      changed("an entity kept twice", "kept twice",
              [](K& k) { k.entities.push_back(k.entities.back()); }),
      changed("an entity of an unknown type", "object type 99 unknown",
              [](K& k) { entity(k, 2).objectType = 99; }),
      changed("an entity of another category", "is not its type's",
              [](K& k) { entity(k, 2).category = 4; }),
      changed("an entity flag of 2", "a flag of 2", [](K& k) { entity(k, 2).isAlerted = 2; }),
      changed("an entity in room 20", "room 20 out of range",
              [](K& k) { entity(k, 3).roomNum = 20; }),
      changed("wound level 8", "wound level 8 out of range", [](K& k) { entity(k, 1).hp = 8; }),
      changed("wound level -1", "wound level -1 out of range", [](K& k) { entity(k, 2).hp = -1; }),
      changed("wound level of two billion", "wound level 2147483647",
              [](K& k) { entity(k, 1).hp = 2147483647; }),
      changed("a team of 3", "team 3 out of range", [](K& k) { entity(k, 2).teamID = 3; }),
      changed("owned by a player not there", "player 7, who is not there",
              [](K& k) { entity(k, 2).ownerID = 7; }),
      changed("an unknown weapon", "weapon 9 unknown", [](K& k) { entity(k, 1).weapon1ID = 9; }),
      changed("an unknown armour", "armour 5 unknown", [](K& k) { entity(k, 1).armor1ID = 5; }),
      changed("the player's figure missing", "figure is missing",
              [](K& k) { k.entities.pop_front(); }),
      changed("inventory lines made -5", "-5 inventory lines made",
              [](K& k) { k.numInvItems = -5; }),
      changed("an inventory line not yet made", "id out of range",
              [](K& k) { k.lines.front().id = k.numInvItems + 1; }),
      changed("an inventory line of holder 0", "holder 0 out of range",
              [](K& k) { k.lines.front().EntityID = 0; }),
      changed("an inventory line of an unknown type", "object type 0 unknown",
              [](K& k) { k.lines.front().itemID = 0; }),
      changed("a quantity of -1", "quantity -1", [](K& k) { k.lines.front().qty = -1; }),
      changed("a quantity of two billion", "quantity 2000000000",
              [](K& k) { k.lines.front().qty = 2000000000; }),
      changed("ten million twice over", "in all, out of range",
              [](K& k) {
                // Each line is given ten million; the refusal is for the sum of twenty million.
                k.lines.front().qty = 10000000;
                k.lines.back().qty = 10000000;
              }),
      changed("two lines for one holding", "a second line",
              [](K& k) {
                t_inventory copy = k.lines.front();
                // Raising numInvItems gives the copy a fresh id in range, so only the repeated
                // holder and item remain to refuse it.
                copy.id = ++k.numInvItems;
                k.lines.push_back(copy);
              }),
      changed("more players than made", "more than were made", [](K& k) { k.numPlayers = 1; }),
      changed("a player kept twice", "a player kept twice",
              [](K& k) {
                k.players.push_back(k.players.front());
                // The count is raised with the copy so the count check passes and only the
                // duplicate is refused.
                ++k.numPlayers;
              }),
      changed("kills of -3", "-3 kills", [](K& k) { k.players.front().nFrags = -3; }),
      changed("eight action records", "8 action records, not 9",
              [](K& k) { k.actions.pop_back(); }),
      changed("a button in row 8", "row 8 out of range", [](K& k) { shownButton(k).row = 8; }),
      changed("buttons miscounted", "buttons counted", [](K& k) { k.choiceBtnNum = 3; }),
      changed("a button id not yet given", "id out of range",
              [](K& k) { shownButton(k).btnGadgetID = k.nextButtonId; }),
      changed("the next button id 0", "next button 0 out of range",
              [](K& k) { k.nextButtonId = 0; }),
      changed("a button after the game's end", "action buttons after the game's end",
              [](K& k) {
                k.gameEnded = true;
                // Index 5 is Restart Game, shown as at an end; the base still holds action
                // buttons, and those are what is refused.
                k.fixedShown = {true, true, false, false, false, true};
              }),
      changed("Restart Game shown mid-game", "Restart Game shown out of turn",
              [](K& k) { k.fixedShown[5] = true; }),
      changed("the visit button hidden", "the visit button hidden out of turn",
              [](K& k) { k.fixedShown[0] = false; }),
      changed("a picture that is no room's", "no room's",
              [](K& k) { k.pictures = {"/etc/passwd"}; }),
      changed("a picture asked twice", "asked for twice",
              [](K& k) { k.pictures.push_back(k.pictures.front()); }),
  };
  // Frame and format kinds come first, then the rule kinds; the suite's test names come from each
  // kind's name.
  kinds.insert(kinds.end(), rules.begin(), rules.end());
  return kinds;
}

}  // namespace mordavel::testing
