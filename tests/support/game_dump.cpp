/*
 * Writes a game out as text, one line per item, appending to one string through a variadic put
 * that writes numbers in decimal and appends anything else as it is. buttonsOf pairs each button
 * on screen with the window's action records whose gadget id matches. stateOf walks the app
 * fields, rooms, the map's walk, triggers, entities, inventory lines, players, the buttons, the
 * fixed buttons' visibility and the picture, in a fixed order. Two dumps are therefore equal only
 * when every field written matches.
 */
#include "support/game_dump.h"

#include <type_traits>

namespace mordavel::testing {

namespace {
// Appends each piece, numbers in decimal: the dumps are made after every
// event of thousands of games, so no streams.
void put(std::string&) {}
// Each call writes one piece and recurses on the rest until the empty overload ends it.
// is_arithmetic_v holds for bool and char too, so such a piece comes out as its number.
template <class T, class... Rest>
void put(std::string& s, const T& first, const Rest&... rest) {
  if constexpr (std::is_arithmetic_v<T>)
    s += std::to_string(first);
  else
    s += first;
  put(s, rest...);
}
}  // namespace

std::string buttonsOf(Game& g, const RecordingPlatform& p) {
  std::string out;
  for (const auto& b : p.buttons()) {
    put(out, b.row, ": ", b.label);
    // A button with no matching record gets no " = " part; one with several gets one part per
    // record.
    for (const auto& r : g.window.actionRecords())
      if (r.btnGadgetID == b.id) put(out, " = ", r.category, " ", r.target);
    out += "\n";
  }
  return out;
}

std::string stateOf(Game& g, const RecordingPlatform& p) {
  std::string s;
  const MainAPP& a = g.app;
  put(s, "app: room ", a.currentRm, " section ", a.currentSection, " player ", a.localPlayerID,
      " dead ", int(a.playerDead), " ended ", int(a.gameEnded), "\n");
  for (const t_room& r : g.rooms.rooms())
    put(s, "room ", r.id, ": ", r.n, " ", r.s, " ", r.e, " ", r.w, " ", r.u, " ", r.d, " ", r.imgFn,
        " ", r.name, " | ", r.desc, "\n");
  put(s, "map: entered");
  // Rooms in the order they were entered, then each link taken as from-direction-to: a link from
  // room 3 in direction 2 to room 5 is written " 3-2-5".
  for (const std::uint16_t room : g.rooms.walk.entered) put(s, " ", room);
  put(s, "; taken");
  for (const CastleWalk::Link& l : g.rooms.walk.taken)
    put(s, " ", l.from, "-", int(l.direction), "-", l.to);
  put(s, "\n");
  for (const TTrigger& t : g.triggers.triggers())
    put(s, "trigger ", t.id, ": ", t.roomNum, " ", t.category, " ", t.target, " ", t.targetValue,
        " ", int(t.isEnabled), int(t.isPersistent), int(t.isEntryTrigger), " ", t.StoryText, "\n");
  put(s, "entities made: ", g.entities.NumEntities, "\n");
  for (const t_entity& e : g.entities.entities())
    put(s, "entity ", e.id, ": ", int(e.category), " ", int(e.objectType), " ", e.name, " | ",
        e.desc, " | ", e.location, " ", int(e.canTake), int(e.isAlerted), int(e.isUsable),
        int(e.disableAfterUse), int(e.isEnabled), int(e.isDead), " room ", e.roomNum, " owner ",
        e.ownerID, " team ", e.teamID, " hp ", e.hp, " ", e.dexterity, "/", e.strength, "/",
        e.perception, " weapon ", e.weapon1ID, " armour ", e.armor1ID, "\n");
  put(s, "inventory lines made: ", g.inventory.NumInvItems, "\n");
  for (const t_inventory& l : g.inventory.lines())
    put(s, "line ", l.id, ": ", l.EntityID, " holds ", l.qty, " of ", l.itemID, "\n");
  put(s, "players made: ", g.players.NumPlayers, "\n");
  for (const TPlayer& pl : g.players.players())
    put(s, "player ", pl.id, ": ", pl.name, " kills ", pl.nFrags, " score ", pl.score, " team ",
        pl.teamID, "\n");
  put(s, "buttons:\n", buttonsOf(g, p));
  // Whether each fixed button is shown, so a restored game that shows or hides a different one
  // fails to compare equal.
  for (WidgetId w : kFixedButtons)
    put(s, "fixed ", w, p.isVisible(w) ? " shown" : " hidden", "\n");
  put(s, "picture: ", p.shownPicture, "\n");
  return s;
}

}  // namespace mordavel::testing
