// Looking at a thing, picking it up, and talking to someone.
#include "app/game.h"
#include "entities/entity_mgr.h"

namespace mordavel {

std::string t_EntityMgr::getObjectDesc(std::int32_t id) {
  const t_entity* e = GetEntityPtr(id);
  if (e == nullptr) return "";
  return "\n\nYou decide to examine the " + e->name + ".\n\n" + e->desc + "\n\n";
}

// Returns 1 only when an entity with this id is in roomNum and can be taken; otherwise it returns
// 0 and says nothing.
std::uint8_t t_EntityMgr::takeObject(std::int32_t id, std::int32_t roomNum,
                                     std::int32_t takerID) {
  // The first match, as every lookup of the registry answers.
  t_entity* item = nullptr;
  for (t_entity& e : entities_)
    if (e.roomNum == roomNum && e.id == id && e.canTake == 1) {
      item = &e;
      break;
    }
  if (item == nullptr) return 0;

  // Room 0 takes the item out of every room listing, and it is also marked dead below.
  item->roomNum = 0;
  auto& inventory = game_.inventory;
  inventory.addInventory(takerID, item->objectType,
                         inventory.GetQtyByEntityIDAndItemID(item->id, item->objectType));
  game_.say("\nYou took the " + item->name + ".\n\n");

  // The new weapon replaces the current one only when its damage is strictly greater; equal damage
  // keeps the old weapon, and armour follows the same rule.
  if (item->category == category::Weapon) {
    auto& weapons = game_.weapons;
    const std::int32_t current = weapons.GetWeaponDamageByID(GetCurrentWeaponByID(takerID));
    if (weapons.GetWeaponDamageByName(item->name) > current) {
      SetWeapon1IDByID(takerID, weapons.GetWeaponIDByName(item->name));
      game_.say("The " + item->name + " is now your primary weapon.\n\n");
    }
  }
  if (item->category == category::Armour) {
    auto& armors = game_.armors;
    const std::int32_t current = armors.GetArmorValueByID(GetCurrentArmorByID(takerID));
    if (armors.GetArmorValueByName(item->name) > current) {
      SetArmor1IDByID(takerID, armors.GetArmorIDByName(item->name));
      game_.say("The " + item->name + " is now your primary armory.\n\n");
    }
  }
  item->isEnabled = 0;
  item->isDead = 1;
  // Called after the item has left the room, so the refreshed buttons no longer offer it.
  game_.window.UpdateHints();
  return 1;
}

int t_EntityMgr::AskEntity(std::int32_t id) {
  const t_entity* e = GetEntityPtr(id);
  if (e == nullptr) return 0;
  game_.say("\n\nYou decided to talk with the " + e->name + ".");
  // Talking to entity 14 fires trigger 4, the narration about drinking the liquid, and then asks
  // the player what to do next.
  if (id == 14) {
    game_.triggers.Activate(4);
    game_.app.displayWhatNow();
  }
  return 0;
}

}  // namespace mordavel
