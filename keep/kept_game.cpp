// A whole game to plain data and back: what is kept, the rules a kept game
// must keep to be taken up, and putting it into a fresh game.
#include <algorithm>
#include <set>
#include <utility>

#include "app/game.h"
#include "keep/kept_state.h"

namespace mordavel {

namespace {

// Far beyond any game played, low enough that nothing the game adds to
// them can overflow.
constexpr std::int32_t kMaxMade = 100000000;    // entities, inventory lines made
// Bounds both numPlayers and each player's nFrags in checkEntities.
constexpr std::int32_t kMaxQuantity = 1000000;  // kills of one side, players made
// Of all inventory lines together: taking copies a line's quantity to the
// taker, so no holding can outgrow this and what play adds to it.
constexpr std::int64_t kMaxHoldings = 10000000;
// A score may fall below zero, so checkEntities takes any score from -kMaxScore to kMaxScore.
constexpr std::int32_t kMaxScore = 100000000;
// checkEntities reads an entity's hp as its wound level, so 0 through 7 pass and 8 fails.
constexpr std::int32_t kMaxWoundLevel = 7;  // not wounded, and the elixir's one more
// The highest id nextButtonId may hold; checkWindow refuses anything above it or below
// widget::FirstActionBtn.
constexpr WidgetId kMaxButtonId = 0x7FFFFFFF;

// The Reader checks only the bools, so the records' byte flags are checked here: 0 and 1 pass, and
// 2 is a fault.
bool isFlag(std::uint8_t v) { return v <= 1; }
// One overload for every field type: each is widened to int64 before printing, so the uint16 room
// 300 prints as "300".
std::string number(std::int64_t v) { return std::to_string(v); }

// The rules, one section at a time; each returns the first fault or "".
std::string checkDice(const Chance::State& c) {
  // The position may equal kWords but not exceed it, so kWords + 1 is refused.
  if (c.next > MersenneTwister::kWords)
    return "the dice's position " + number(c.next) + " out of range";
  // A generator whose state words are all zero would only ever yield zeros, so such dice are
  // refused.
  if (std::all_of(c.words.begin(), c.words.end(), [](std::uint32_t w) { return w == 0; }))
    return "the dice hold nothing but zeros";
  return "";
}

// The fresh game holds the castle's rooms, and room ids are looked up there.
std::string checkApp(const KeptState& k, const Game& fresh) {
  if (k.localPlayerID != 1) return "the player is entity " + number(k.localPlayerID) + ", not 1";
  if (!isFlag(k.playerDead)) return "the player-dead flag is " + number(k.playerDead);
  // Room 0 only once the player has left the castle.
  if (k.currentRm == 0 ? !k.gameEnded : fresh.rooms.find(k.currentRm) == nullptr)
    return "the player's room " + number(k.currentRm) + " out of range";
  return "";
}

// Kept rooms and triggers must match the fresh game's lists position by position, because
// applyKept copies them by index into the fresh lists. A shorter kept list would have it read past
// the end.
std::string checkMap(const KeptState& k, const Game& fresh) {
  const auto& rooms = fresh.rooms.rooms();
  if (k.rooms.size() != rooms.size())
    return number(k.rooms.size()) + " rooms, not " + number(rooms.size());
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const KeptState::Room& r = k.rooms[i];
    if (r.id != rooms[i].id)
      return "room " + number(r.id) + " where room " + number(rooms[i].id) + " belongs";
    // The down exit is a uint16 while the others are int32, so it is widened. An exit of 0 leads
    // nowhere and needs no room.
    for (const std::int32_t exit : {r.n, r.s, r.e, r.w, r.u, std::int32_t{r.d}})
      if (exit != 0 && fresh.rooms.find(exit) == nullptr)
        return "room " + number(r.id) + " leads to room " + number(exit) + ", out of range";
  }
  const auto& triggers = fresh.triggers.triggers();
  if (k.triggers.size() != triggers.size())
    return number(k.triggers.size()) + " triggers, not " + number(triggers.size());
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    const KeptState::Trigger& t = k.triggers[i];
    if (t.id != triggers[i].id)
      return "trigger " + number(t.id) + " where trigger " + number(triggers[i].id) + " belongs";
    if (!isFlag(t.isEnabled))
      return "trigger " + number(t.id) + " has a flag of " + number(t.isEnabled);
    // Nothing uses up a persistent trigger.
    if (triggers[i].isPersistent != 0 && t.isEnabled == 0)
      return "trigger " + number(t.id) + " is persistent yet used up";
  }
  // A choice's flag is the only thing checked here; its other fields pass as kept.
  for (const TChoice& c : k.choices)
    if (!isFlag(c.isActive))
      return "choice " + number(c.id) + " has a flag of " + number(c.isActive);
  return "";
}

// The map: rooms of the castle, each entered once, the player's among them;
// each exit taken once, as the kept rooms have it, between rooms entered.
std::string checkWalk(const KeptState& k) {
  // A linear search of the kept rooms. checkMap has tied their ids to the fresh game's, but its
  // fault wins in checkKept whenever it finds one.
  const auto keptRoom = [&](std::uint16_t id) -> const KeptState::Room* {
    for (const KeptState::Room& r : k.rooms)
      if (r.id == id) return &r;
    return nullptr;
  };
  // Used both to find a room entered twice and, later, to check the player's room and each step's
  // ends.
  std::set<std::uint16_t> entered;
  for (const std::uint16_t id : k.walk.entered) {
    if (keptRoom(id) == nullptr) return "the map holds room " + number(id) + ", out of range";
    if (!entered.insert(id).second) return "the map holds room " + number(id) + " twice";
  }
  // Room 0 means the player has left the castle, so it needs no place on the map.
  if (k.currentRm != 0 && entered.count(k.currentRm) == 0)
    return "the map lacks the player's room " + number(k.currentRm);
  // Keyed by room and direction: one room may have two steps kept, going different ways, but not
  // the same way twice.
  std::set<std::pair<std::uint16_t, std::uint8_t>> exits;
  for (const CastleWalk::Link& l : k.walk.taken) {
    const std::string which = "the map's step from room " + number(l.from);
    const KeptState::Room* from = keptRoom(l.from);
    if (from == nullptr || entered.count(l.from) == 0 || entered.count(l.to) == 0)
      return which + " to room " + number(l.to) + " is not between rooms entered";
    // Slot 0 pads the table so that a direction indexes it directly: 1 to 6 are n, s, e, w, u, d.
    // For example, direction 3 reads from->e.
    const std::int32_t ways[] = {0, from->n, from->s, from->e, from->w, from->u, from->d};
    // Directions 0 and 7 and above fail before the table is read.
    if (l.direction < 1 || l.direction > 6 || ways[l.direction] != l.to)
      return which + " going " + number(l.direction) + " to room " + number(l.to) +
             " is no exit of it";
    if (!exits.insert({l.from, l.direction}).second) return which + " is kept twice";
  }
  return "";
}

// Checks the entities, then the inventory lines, then the players. The player ids are gathered
// first, so that owners can be checked against them.
std::string checkEntities(const KeptState& k, const Game& fresh) {
  if (k.numEntities < 0 || k.numEntities > kMaxMade)
    return number(k.numEntities) + " entities made, out of range";
  std::set<std::int32_t> players, ids;
  for (const TPlayer& p : k.players) players.insert(p.id);
  auto known = [](const auto& types, std::int32_t id) {
    return std::any_of(types.begin(), types.end(), [id](const auto& t) { return t.id == id; });
  };
  for (const t_entity& e : k.entities) {
    const std::string who = "entity " + number(e.id);
    // Ids run from 1 to numEntities, the count ever made; gaps are allowed, so 3 entities with ids
    // 1, 4 and 9 pass when numEntities is 9.
    if (e.id < 1 || e.id > k.numEntities) return who + ": id out of range";
    if (!ids.insert(e.id).second) return who + " kept twice";
    // Object types are taken from the fresh game, and the kept category must equal the type's own.
    const TObjectTypeData* type = fresh.objectTypes.GetObjPtrByType(e.objectType);
    if (type == nullptr) return who + ": object type " + number(e.objectType) + " unknown";
    if (e.category != type->category)
      return who + ": category " + number(e.category) + " is not its type's";
    for (const std::uint8_t flag :
         {e.canTake, e.isAlerted, e.isUsable, e.disableAfterUse, e.isEnabled, e.isDead})
      if (!isFlag(flag)) return who + ": a flag of " + number(flag);
    if (e.roomNum != 0 && fresh.rooms.find(e.roomNum) == nullptr)
      return who + ": room " + number(e.roomNum) + " out of range";
    if (e.hp < 0 || e.hp > kMaxWoundLevel)
      return who + ": wound level " + number(e.hp) + " out of range";
    if (e.teamID < 0 || e.teamID > 2) return who + ": team " + number(e.teamID) + " out of range";
    if (e.ownerID != 0 && players.count(e.ownerID) == 0)
      return who + ": owned by player " + number(e.ownerID) + ", who is not there";
    if (e.weapon1ID != 0 && !known(fresh.weapons.types(), e.weapon1ID))
      return who + ": weapon " + number(e.weapon1ID) + " unknown";
    if (e.armor1ID != 0 && !known(fresh.armors.types(), e.armor1ID))
      return who + ": armour " + number(e.armor1ID) + " unknown";
  }
  // While a game goes on, the player's figure is in the castle.
  if (!k.gameEnded && ids.count(k.localPlayerID) == 0) return "the player's figure is missing";

  if (k.numInvItems < 0 || k.numInvItems > kMaxMade)
    return number(k.numInvItems) + " inventory lines made, out of range";
  std::set<std::int32_t> lineIds;
  std::int64_t held = 0;
  std::set<std::pair<std::int32_t, std::int32_t>> holdings;
  for (const t_inventory& l : k.lines) {
    const std::string which = "inventory line " + number(l.id);
    if (l.id < 1 || l.id > k.numInvItems) return which + ": id out of range";
    if (!lineIds.insert(l.id).second) return which + " kept twice";
    // Lines outlive their holders, but never name one not yet made.
    if (l.EntityID < 1 || l.EntityID > std::max(k.numEntities, 1))
      return which + ": holder " + number(l.EntityID) + " out of range";
    if (fresh.objectTypes.GetObjPtrByType(l.itemID) == nullptr)
      return which + ": object type " + number(l.itemID) + " unknown";
    // Each line is bounded before it is added. held is int64, so even 100000 lines of 10000000
    // each cannot overflow before the total is checked below.
    if (l.qty < 0 || l.qty > kMaxHoldings)
      return which + ": quantity " + number(l.qty) + " out of range";
    held += l.qty;
    // At most one line for each pair of holder and object type.
    if (!holdings.insert({l.EntityID, l.itemID}).second)
      return which + ": a second line for one holder and type";
  }

  if (held > kMaxHoldings) return "the inventory holds " + number(held) + " in all, out of range";

  if (k.numPlayers < 0 || k.numPlayers > kMaxQuantity)
    return number(k.numPlayers) + " players made, out of range";
  // The list may be shorter than the count made, never longer.
  if (k.players.size() > static_cast<std::size_t>(k.numPlayers))
    return number(k.players.size()) + " players, more than were made";
  for (const TPlayer& p : k.players) {
    const std::string who = "player " + number(p.id);
    if (p.id < 1) return who + ": id out of range";
    if (p.nFrags < 0 || p.nFrags > kMaxQuantity) return who + ": " + number(p.nFrags) + " kills";
    if (p.score < -kMaxScore || p.score > kMaxScore) return who + ": score " + number(p.score);
  }
  // The set of ids is smaller than the list only when some id repeats.
  if (players.size() != k.players.size()) return "a player kept twice";
  return "";
}

std::string checkWindow(const KeptState& k, const Game& fresh) {
  const std::size_t pool = fresh.window.actionRecords().size();
  if (k.actions.size() != pool)
    return number(k.actions.size()) + " action records, not " + number(pool);
  // nextButtonId is checked first, because every shown button's id is bounded by it below.
  if (k.nextButtonId < widget::FirstActionBtn || k.nextButtonId > kMaxButtonId)
    return "next button " + number(k.nextButtonId) + " out of range";
  std::set<WidgetId> ids;
  std::set<int> rows;
  for (const TActionData& a : k.actions) {
    // An action record without a button is not on screen and takes no row.
    if (a.btnGadgetID == widget::None) continue;
    const std::string which = "button " + number(a.btnGadgetID);
    // A shown button's id must lie from FirstActionBtn up to, but not including, nextButtonId.
    if (a.btnGadgetID < widget::FirstActionBtn || a.btnGadgetID >= k.nextButtonId)
      return which + ": id out of range";
    if (!ids.insert(a.btnGadgetID).second) return which + " shown twice";
    // Rows are unique and below ChoiceBtnMAX. The gap check after the count then needs the highest
    // row to equal the count less one: rows {0, 1, 2} pass, and {0, 2} fail.
    if (a.row >= fresh.window.ChoiceBtnMAX || !rows.insert(a.row).second)
      return which + ": row " + number(a.row) + " out of range or taken";
  }
  // choiceBtnNum must equal the number of distinct buttons shown.
  if (k.choiceBtnNum != ids.size())
    return number(k.choiceBtnNum) + " buttons counted, " + number(ids.size()) + " shown";
  // Rows are filled from the top.
  if (!rows.empty() && *rows.rbegin() != static_cast<int>(rows.size()) - 1)
    return "the buttons do not fill the rows from the top";
  if (k.gameEnded && !ids.empty()) return "action buttons after the game's end";

  // The openers always show; "Restart Game" exactly between a game's end and
  // the restart, and the three play buttons exactly while a game goes on.
  for (std::size_t i = 0; i < std::size(kFixedButtons); ++i) {
    const WidgetId w = kFixedButtons[i];
    // The visit and instruction buttons are expected always. Restart is expected only when
    // gameEnded is set; every other fixed button is expected only when it is not. For example,
    // with gameEnded false, Restart must be hidden and a play button shown.
    const bool expected = w == widget::VisitURLBtn || w == widget::InstructionBtn ||
                          (w == widget::RestartGameBtn) == k.gameEnded;
    // fixedLabel may give null, so a fallback name is used in the message.
    if (k.fixedShown[i] != expected)
      return std::string(widget::fixedLabel(w) ? widget::fixedLabel(w) : "the visit button") +
             (k.fixedShown[i] ? " shown" : " hidden") + " out of turn";
  }

  std::set<std::string> pictures;
  for (const std::string& path : k.pictures) {
    const auto& rooms = fresh.rooms.rooms();
    // A picture must be some room's image in the fresh game; the path is cut to 64 characters in
    // the message.
    if (std::none_of(rooms.begin(), rooms.end(), [&](const t_room& r) { return r.imgFn == path; }))
      return "a picture that is no room's: \"" + path.substr(0, 64) + "\"";
    if (!pictures.insert(path).second) return "a picture asked for twice";
  }
  return "";
}

}  // namespace

// Copies the play state into plain data. Of each room, only its id and exits are kept; the rest
// comes from the fresh game when restored.
KeptState captureGame(const Game& game) {
  KeptState k;
  k.chance = game.chance.state();
  const MainAPP& app = game.app;
  k.currentRm = app.currentRm;
  k.currentSection = app.currentSection;
  k.localPlayerID = app.localPlayerID;
  k.playerDead = app.playerDead;
  k.gameEnded = app.gameEnded;
  k.rooms.reserve(game.rooms.rooms().size());
  for (const t_room& r : game.rooms.rooms())
    k.rooms.push_back({r.id, r.n, r.s, r.e, r.w, r.u, r.d});
  k.walk = game.rooms.walk;
  k.triggers.reserve(game.triggers.triggers().size());
  for (const TTrigger& t : game.triggers.triggers()) k.triggers.push_back({t.id, t.isEnabled});
  k.sections = game.story.sections();
  k.choices = game.story.choices();
  k.numEntities = game.entities.NumEntities;
  k.entities = game.entities.entities();
  k.numInvItems = game.inventory.NumInvItems;
  k.lines = game.inventory.lines();
  k.numPlayers = game.players.NumPlayers;
  k.players = game.players.players();
  k.actions = game.window.actionRecords();
  k.choiceBtnNum = game.window.ChoiceBtnNum;
  k.nextButtonId = game.window.nextButtonId();
  // fixedShown is indexed in the same order as kFixedButtons, which checkWindow and applyKept rely
  // on.
  for (std::size_t i = 0; i < std::size(kFixedButtons); ++i)
    k.fixedShown[i] = game.window.isShown(kFixedButtons[i]);
  k.pictures = game.window.picturesAsked();
  return k;
}

// The braced list evaluates all six checks, in order, before the loop. The first non-empty fault
// is returned, so a map fault is reported before a walk fault.
std::string checkKept(const KeptState& k, const Game& fresh) {
  for (const std::string& fault :
       {checkDice(k.chance), checkApp(k, fresh), checkMap(k, fresh), checkWalk(k),
        checkEntities(k, fresh), checkWindow(k, fresh)})
    if (!fault.empty()) return fault;
  return "";
}

// Expects checkKept to have passed: k.rooms and k.triggers are indexed by the positions of the
// fresh game's lists.
void applyKept(const KeptState& k, Game& game) {
  game.chance.setState(k.chance);
  MainAPP& app = game.app;
  app.currentRm = k.currentRm;
  app.currentSection = k.currentSection;
  app.localPlayerID = k.localPlayerID;
  app.playerDead = k.playerDead;
  app.gameEnded = k.gameEnded;

  // The fresh rooms are copied so that every field other than the exits stays as the fresh game
  // built it.
  std::vector<t_room> rooms = game.rooms.rooms();
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const KeptState::Room& r = k.rooms[i];
    rooms[i].n = r.n;
    rooms[i].s = r.s;
    rooms[i].e = r.e;
    rooms[i].w = r.w;
    rooms[i].u = r.u;
    rooms[i].d = r.d;
  }
  game.rooms.restore(std::move(rooms));
  game.rooms.walk = k.walk;
  // Only each trigger's enabled byte is taken from the kept game.
  std::vector<TTrigger> triggers = game.triggers.triggers();
  for (std::size_t i = 0; i < triggers.size(); ++i) triggers[i].isEnabled = k.triggers[i].isEnabled;
  game.triggers.restore(std::move(triggers));
  game.story.restore(k.sections, k.choices);

  game.entities.restore(k.entities, k.numEntities);
  game.inventory.restore(k.lines, k.numInvItems);
  game.players.restore(k.players, k.numPlayers);
  game.window.restore(k.actions, k.choiceBtnNum, k.nextButtonId, k.fixedShown, k.pictures);
}

// The fresh game is changed only when no rule fails; on a fault it stays as it was built.
std::string restoreKept(const KeptState& k, Game& fresh) {
  std::string fault = checkKept(k, fresh);
  if (fault.empty()) applyKept(k, fresh);
  return fault;
}

// Decodes the bytes, then checks and applies them. A refusal from either step comes back as a
// LoadResult with its reason.
LoadResult restoreGame(Game& fresh, std::string_view bytes) {
  KeptState k;
  LoadResult result = decodeKept(bytes, k);
  if (!result) return result;
  // The decode succeeded, so format stays set; ok and reason turn to the rule's fault.
  if (std::string fault = restoreKept(k, fresh); !fault.empty()) {
    result.ok = false;
    result.reason = std::move(fault);
    // The kept info is cleared, so a game refused by the rules reports no note or time.
    result.info = {};
  }
  return result;
}

}  // namespace mordavel
