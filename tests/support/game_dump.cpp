#include "support/game_dump.h"

#include <sstream>

namespace mordavel::testing {

std::string buttonsOf(Game& g, const RecordingPlatform& p) {
  std::ostringstream out;
  for (const auto& b : p.buttons()) {
    out << b.row << ": " << b.label;
    for (const auto& r : g.window.actionRecords())
      if (r.btnGadgetID == b.id) out << " = " << r.category << " " << r.target;
    out << "\n";
  }
  return out.str();
}

std::string stateOf(Game& g, const RecordingPlatform& p) {
  std::ostringstream s;
  const MainAPP& a = g.app;
  s << "app: room " << a.currentRm << " section " << a.currentSection << " player "
    << a.localPlayerID << " dead " << int(a.playerDead) << " ended " << a.gameEnded << "\n";
  for (const t_room& r : g.rooms.rooms())
    s << "room " << r.id << ": " << r.n << " " << r.s << " " << r.e << " " << r.w << " " << r.u
      << " " << r.d << " " << r.imgFn << " " << r.name << " | " << r.desc << "\n";
  for (const TTrigger& t : g.triggers.triggers())
    s << "trigger " << t.id << ": " << t.roomNum << " " << t.category << " " << t.target << " "
      << t.targetValue << " " << int(t.isEnabled) << int(t.isPersistent) << int(t.isEntryTrigger)
      << " " << t.StoryText << "\n";
  s << "entities made: " << g.entities.NumEntities << "\n";
  for (const t_entity& e : g.entities.entities())
    s << "entity " << e.id << ": " << int(e.category) << " " << int(e.objectType) << " " << e.name
      << " | " << e.desc << " | " << e.location << " " << int(e.canTake) << int(e.isAlerted)
      << int(e.isUsable) << int(e.disableAfterUse) << int(e.isEnabled) << int(e.isDead) << " room "
      << e.roomNum << " owner " << e.ownerID << " team " << e.teamID << " hp " << e.hp << " "
      << e.dexterity << "/" << e.strength << "/" << e.perception << " weapon " << e.weapon1ID
      << " armour " << e.armor1ID << "\n";
  s << "inventory lines made: " << g.inventory.NumInvItems << "\n";
  for (const t_inventory& l : g.inventory.lines())
    s << "line " << l.id << ": " << l.EntityID << " holds " << l.qty << " of " << l.itemID << "\n";
  s << "players made: " << g.players.NumPlayers << "\n";
  for (const TPlayer& pl : g.players.players())
    s << "player " << pl.id << ": " << pl.name << " kills " << pl.nFrags << " score " << pl.score
      << " team " << pl.teamID << "\n";
  s << "buttons:\n" << buttonsOf(g, p);
  for (WidgetId w : {widget::VisitURLBtn, widget::InstructionBtn, widget::ConsumeBtn,
                     widget::StatsBtn, widget::InventoryBtn, widget::RestartGameBtn})
    s << "fixed " << w << (p.isVisible(w) ? " shown" : " hidden") << "\n";
  s << "picture: " << p.shownPicture << "\n";
  return s.str();
}

}  // namespace mordavel::testing
