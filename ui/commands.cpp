// What the fixed command buttons and the entity action buttons do.
#include "app/game.h"
#include "app/wound_levels.h"
#include "ui/window_mgr.h"

namespace mordavel {

// Echoes the command's name, lets the inventory write the local player's items, then ends with the
// prompt, as each command here does.
void TWindowMgr::ShowInventoryCommand() {
  AppendStoryArea("Show Inventory\n\n");
  game_.inventory.ShowInventory(game_.app.localPlayerID);
  game_.app.displayWhatNow();
}

void TWindowMgr::ConsumeCommand() {
  // Ends in a space so that whatever ConsumeFood adds follows on the same line.
  AppendStoryArea("Eat food\n\nYou decide to consume some of your food. ");
  game_.entities.ConsumeFood(game_.app.localPlayerID);
  game_.app.displayWhatNow();
}

void TWindowMgr::ShowStatsCommand() {
  const std::int32_t me = game_.app.localPlayerID;
  auto& e = game_.entities;
  // Looks the type up by name, then counts it in the player's inventory; with 3 treasure held, the
  // line reads "You have 3 treasure."
  auto held = [&](const char* typeName) {
    return std::to_string(game_.inventory.GetQtyByEntityIDAndItemID(
        me, game_.objectTypes.GetObjectTypeIDByName(typeName)));
  };
  AppendStoryArea("Get stats\n\n"
                  "Your wound level is " + woundLevelName(e.GetHPByID(me)) + ". " +
                  "You have " + held("treasure") + " treasure. " +
                  "Your provisions sack holds " + held("food") + " units of food. " +
                  "Your primary weapon is " +
                  game_.weapons.GetWeaponNameByID(e.GetCurrentWeaponByID(me)) + ". " +
                  "Your armor is " + game_.armors.GetArmorNameByID(e.GetCurrentArmorByID(me)) +
                  ".\n\n");
  game_.app.displayWhatNow();
}

void TWindowMgr::ExamineAction(std::int32_t target) {
  auto& e = game_.entities;
  // The description goes out before anything changes, so it tells of the object as it was.
  const std::string text = e.getObjectDesc(target);
  AppendStoryArea(text);
  // Both sacks are used up once examined: the flour turns up a random treasure, the potatoes a
  // monster set alert.
  if (text.empty()) return;  // nothing there any more: no prompt either
  const std::int32_t type = e.GetObjectType(target);
  if (type == game_.objectTypes.GetObjectTypeIDByName("sack of flour")) {
    e.RndTreasureEntity(4, 1);
    e.SetDead(target, 1);
  }
  if (type == game_.objectTypes.GetObjectTypeIDByName("sack of potatoes")) {
    const std::int32_t monster = e.RndMonsterEnemy(8, 1);
    e.setAlertness(monster, 1);
    e.SetDead(target, 1);
  }
  game_.app.displayWhatNow();
}

// Adds no prompt of its own, unlike the other actions.
void TWindowMgr::AskAction(std::int32_t target) { game_.entities.AskEntity(target); }

void TWindowMgr::FightAction(std::int32_t target) {
  auto& e = game_.entities;
  const std::int32_t me = game_.app.localPlayerID;
  AppendStoryArea("You decide to attack.\n\n");
  const std::int32_t hp = e.GetHPByID(me);
  std::string text;
  // An HP of 3 or more fights and alerts the target; at 2 or less the player refuses and the
  // target stays as it was.
  if (hp > 2) {
    text = e.DoCombat(me, target);
    e.setAlertness(target, 1);
  } else {
    text = "Unfortunately, you are " + woundLevelName(hp) + " and too wounded to attach.";
  }
  AppendStoryArea(text);
  // Both survival checks run in either case, after the text.
  e.DoSurvival(me);
  e.DoSurvival(target);
  game_.app.displayWhatNow();
}

void TWindowMgr::TakeAction(std::int32_t target) {
  auto& e = game_.entities;
  // Names the object before takeObject, which is given the current room.
  AppendStoryArea("Take " + e.GetName(target) + "\n");
  e.takeObject(target, game_.app.currentRm, game_.app.localPlayerID);
  game_.app.displayWhatNow();
}

void TWindowMgr::UseAction(std::int32_t target) {
  // Using the elixir (object type 6) first activates trigger 7, a treasure
  // chance (castle/trigger_mgr.cpp): a treasure may turn up.
  constexpr std::int32_t kElixir = 6;
  constexpr std::uint16_t kElixirTreasureChance = 7;
  if (game_.entities.GetObjectType(target) == kElixir)
    game_.triggers.Activate(kElixirTreasureChance);
  game_.entities.UseItem(target);
  game_.app.displayWhatNow();
}

void TWindowMgr::TriggerAction(std::int32_t target) {
  // The button's target number is taken as the trigger's number.
  game_.triggers.Activate(static_cast<std::uint16_t>(target));
  game_.app.displayWhatNow();
}

}  // namespace mordavel
