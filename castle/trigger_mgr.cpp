/*
 * Holds the castle's table of triggers, each tied to a room and a category, and carries out what
 * each category does when a trigger fires. Init fills the table, and Reset clears it and fills it
 * again. checkRoomEntrance fires each enabled entry trigger of a room through Activate, then
 * disables it unless it is persistent. Activate runs every enabled entry with a given id, and
 * perform dispatches by category: narration, pathways, alertness, random treasure or monsters,
 * hurting the player, or a chain to another id. chainsAtWork_ holds the chain triggers running at
 * that moment, so that a chain looping back to a persistent one stops.
 */
#include "castle/trigger_mgr.h"

#include "app/game.h"
#include "app/wound_levels.h"

namespace mordavel {

TTriggerMgr::TTriggerMgr(Game& game) : game_(game) { Init(); }

// Init only appends, so calling it on a filled table would give every id twice; Reset clears the
// table first. The ids here are all different, though Activate would fire every entry that shares
// an id.
int TTriggerMgr::Init() {
  using namespace trigger;
  // id, room, category, target, value, enabled, persistent, entry, narration.
  addTrigger(1, 8, Narration, 0, 0, 1, 0, 1,
             "  As the lift comes to rest on the bottom floor it gives a shudder and stops dead. "
             "You try the lever, then the gears behind the panel, and spend a good while "
             "tinkering with them, but nothing moves. At last you give up: the lift is broken, "
             "and there is no way back up.\n");
  addTrigger(2, 17, Narration, 0, 0, 1, 0, 1,
             "  A steady thumping comes from behind the bed. Fearfully you lean over to look "
             "behind it, and a devastating Earth-dragon leaps out at you, its breath smelling "
             "of sulfur!\n");
  // Same room as trigger 2 and later in the table, so checkRoomEntrance says the narration before
  // entity 2 is alerted with flag 1.
  addTrigger(3, 17, Alert, 2, 1, 1, 0, 1, "");
  // Not an entry trigger, so checkRoomEntrance never fires it; it fires through Activate(4), as
  // AskEntity does for entity 14.
  addTrigger(4, 14, Narration, 0, 0, 1, 0, 0,
             "  You take your chances and decide to drink the liquid. \n");
  // target 4 goes to RndTreasureEntity as the category and value 1 as its bonus; being persistent,
  // it rolls again on each entry.
  addTrigger(5, 4, TreasureChance, 4, 1, 1, 1, 1, "");
  // For MonsterChance the value is the threshold: the roll must come below 20 for a monster of
  // category 8 to appear.
  addTrigger(6, 4, MonsterChance, 8, 20, 1, 1, 1, "");
  addTrigger(7, 2, TreasureChance, 4, 1, 1, 1, 1, "");
  addTrigger(8, 2, MonsterChance, 8, 50, 1, 1, 1, "");
  addTrigger(9, 3, MonsterChance, 8, 50, 1, 1, 1, "");
  addTrigger(10, 12, MonsterChance, 8, 50, 1, 1, 1, "");
  addTrigger(11, 15, MonsterChance, 8, 50, 1, 1, 1, "");
  addTrigger(12, 14, MonsterChance, 8, 50, 1, 1, 1, "");
  // Hurt with target 2 is the spider bite in hurtPlayer, and target 1 below is the ghost; neither
  // is persistent, so each happens once.
  addTrigger(13, 19, Hurt, 2, 0, 1, 0, 1, "");
  addTrigger(14, 13, Hurt, 1, 0, 1, 0, 1, "");
  addTrigger(15, 10, MonsterChance, 8, 100, 1, 1, 1, "");
  addTrigger(16, 8, TreasureChance, 4, 1, 1, 1, 1, "");
  addTrigger(17, 7, MonsterChance, 8, 25, 1, 1, 1, "");
  return 0;
}

// Appends without checking for a duplicate id; always returns 0.
int TTriggerMgr::addTrigger(std::uint16_t id, std::uint16_t roomNum, std::uint16_t category,
                            std::int32_t target, std::int32_t targetValue,
                            std::uint8_t isEnabled, std::uint8_t isPersistent,
                            std::uint8_t isEntryTrigger, const std::string& StoryText) {
  triggers_.push_back(TTrigger{id, roomNum, category, target, targetValue, isEnabled,
                               isPersistent, isEntryTrigger, StoryText});
  return 0;
}

int TTriggerMgr::Reset() {
  triggers_.clear();
  return Init();
}

// Fires every enabled entry with this id, in table order; an unknown or disabled id does nothing.
int TTriggerMgr::Activate(std::uint16_t id) {
  // Only a persistent chain trigger can lead back to itself for ever: one
  // that is not persistent has used itself up before following its chain.
  // So a chain stops only where it comes back to the id of a persistent
  // chain trigger still at work further up.
  for (const std::size_t at : chainsAtWork_)
    if (triggers_[at].id == id && triggers_[at].isPersistent != 0) return 0;
  // By index: a chain activates further triggers while this walk goes on.
  for (std::size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i].id == id && triggers_[i].isEnabled == 1) perform(i);
  return 0;
}

void TTriggerMgr::perform(std::size_t index) {
  const TTrigger t = triggers_[index];
  auto& entities = game_.entities;
  switch (t.category) {
    case trigger::Narration:
      game_.say(t.StoryText);
      break;
    case trigger::OpenPathway:
      // target and targetValue are narrowed to 16 bits, so a value outside 0..65535 wraps.
      game_.rooms.EnablePathway(static_cast<std::uint16_t>(t.target),
                                static_cast<std::uint16_t>(t.targetValue), 8);
      break;
    case trigger::Chain:
      // Disabled before the chain is followed, so if the chain reaches it again, Activate's walk
      // skips it as disabled and the loop ends.
      if (t.isPersistent == 0) triggers_[index].isEnabled = 0;
      // Pushed before the call and popped after it, so chainsAtWork_ holds only the chains above
      // the current one; for a persistent A whose chain leads through B back to A, the second
      // Activate(A) finds A here and returns.
      chainsAtWork_.push_back(index);
      Activate(static_cast<std::uint16_t>(t.target));
      chainsAtWork_.pop_back();
      break;
    case trigger::Alert:
      entities.setAlertness(t.target, static_cast<std::uint8_t>(t.targetValue));
      break;
    case trigger::TreasureChance:
      // The chance here is fixed at a roll below 33; targetValue goes through as the bonus, not as
      // a percentage.
      if (game_.Rand(1, 100) < 33) entities.RndTreasureEntity(t.target, t.targetValue);
      break;
    case trigger::MonsterChance:
      // With a value of 50, as in Init, the roll must come below 50.
      if (game_.Rand(1, 100) < t.targetValue) entities.RndMonsterEnemy(t.target, 1);
      break;
    case trigger::Hurt:
      hurtPlayer(t.target);
      break;
    default:
      break;
  }
}

// Only causes 1 and 2 hurt; any other cause returns before HP changes. Each hurt takes exactly 1
// HP from the local player and names the wound level reached.
void TTriggerMgr::hurtPlayer(std::int32_t cause) {
  const char* message = nullptr;
  if (cause == 2) {
    message = " As you enter the room, you are bitten by a spider. You are ";
  } else if (cause == 1) {
    message =
        " The ghost of the guard has awoken! It looks you straight in the eye, pauses for a "
        "long moment and then fades into the cold stone wall. The fright has sapped your "
        "strength. You are ";
  } else {
    return;
  }
  auto& entities = game_.entities;
  const std::int32_t me = game_.app.localPlayerID;
  entities.SubtractHP(me, 1);
  const std::int32_t hp = entities.GetHPByID(me);
  game_.say(message + woundLevelName(hp) + ".\n");
  // Told "dead", the player is dead: the next event ends the game.
  if (hp <= 0) entities.SetDead(me, 1);
}

int TTriggerMgr::Disable(std::uint16_t id) {
  for (TTrigger& t : triggers_)
    if (t.id == id && t.isPersistent == 0) t.isEnabled = 0;
  return 0;
}

// Walks by index in table order; id and persistent are read before Activate, since a chain may
// change entries while it runs.
int TTriggerMgr::checkRoomEntrance(std::uint16_t roomNum) {
  for (std::size_t i = 0; i < triggers_.size(); ++i) {
    const TTrigger& t = triggers_[i];
    if (t.roomNum != roomNum || t.isEnabled != 1 || t.isEntryTrigger != 1) continue;
    const std::uint16_t id = t.id;
    const bool persistent = t.isPersistent != 0;
    Activate(id);
    // Disable turns off every non-persistent entry with this id, so a duplicate id elsewhere in
    // the table is used up too.
    if (!persistent) Disable(id);
  }
  return 0;
}

}  // namespace mordavel
