// What the player sees in a room besides its description, and the buttons
// offered for it.
#include "app/game.h"
#include "entities/entity_mgr.h"

namespace mordavel {

// The local player's own figure and disabled entities are never listed and never get buttons.
bool t_EntityMgr::visibleIn(const t_entity& e, std::int32_t roomNum) const {
  return e.roomNum == roomNum && e.id != game_.app.localPlayerID && e.isEnabled == 1;
}

// Team 0 is never an enemy; any other team that differs from the player's is.
bool t_EntityMgr::isEnemy(const t_entity& e) {
  return e.teamID != 0 && e.teamID != GetTeamID(game_.app.localPlayerID);
}

std::string t_EntityMgr::showRoomEntities(std::int32_t roomNum) {
  std::string text;
  bool listed = false;
  for (const t_entity& e : entities_) {
    if (!visibleIn(e, roomNum)) continue;
    if (e.canTake != 0)
      text += "  There is a " + e.name + " on the " + e.location + ". ";
    else
      text += "  There is a " + e.name + " here. ";
    if (isEnemy(e))
      text += "The " + e.name + (e.isAlerted != 0 ? " is" : " is not") +
              " alerted to your presence.";
    listed = true;
  }
  // Two newlines after a listing, one when the room shows nothing.
  return text + (listed ? "\n\n" : "\n");
}

// Each visible entity gets an Examine button, then Take, Ask, Fight and Use as its fields allow;
// objectType 1 is what earns an Ask button.
void t_EntityMgr::getHints(std::int32_t roomNum) {
  auto& window = game_.window;
  for (const t_entity& e : entities_) {
    if (!visibleIn(e, roomNum)) continue;
    window.Window_Main_Create_Choice_Btn(action::Examine, e.id, "Examine " + e.name);
    if (e.canTake == 1) window.Window_Main_Create_Choice_Btn(action::Take, e.id, "Take " + e.name);
    if (e.objectType == 1) window.Window_Main_Create_Choice_Btn(action::Ask, e.id, "Ask " + e.name);
    if (isEnemy(e)) window.Window_Main_Create_Choice_Btn(action::Fight, e.id, "Fight the " + e.name);
    if (e.isUsable == 1) window.Window_Main_Create_Choice_Btn(action::Use, e.id, "Use " + e.name);
  }
}

}  // namespace mordavel
