// The kept game as plain data, between the game and the bytes: a game is
// kept as captureGame() then encodeKept(); restoreGame() is decodeKept(),
// then restoreKept(): checkKept() against the fresh game, then applyKept().
// The steps are open so that the session decodes a snapshot once, and so
// that tests can make snapshots that break one rule at a time.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "app/chance.h"
#include "castle/castle_walk.h"
#include "castle/story_mgr.h"
#include "entities/entity_mgr.h"
#include "holdings/inventory_mgr.h"
#include "holdings/player_mgr.h"
#include "keep/kept_game.h"
#include "ui/window_mgr.h"

namespace mordavel {

struct KeptState {
  KeptInfo info;
  Chance::State chance;

  // The application's fields (its texts are the game's own).
  std::uint16_t currentRm = 0;
  std::uint16_t currentSection = 0;
  std::int32_t localPlayerID = 0;
  std::uint8_t playerDead = 0;
  bool gameEnded = false;

  // Of the map and the triggers only what can change is kept; their texts
  // and the rest of their tables are the game's own.
  struct Room {
    std::int32_t id = 0, n = 0, s = 0, e = 0, w = 0, u = 0;
    std::uint16_t d = 0;
  };
  std::vector<Room> rooms;
  CastleWalk walk;  // the map: rooms entered, exits taken
  struct Trigger {
    std::uint16_t id = 0;
    std::uint8_t isEnabled = 0;
  };
  std::vector<Trigger> triggers;

  std::vector<TStorySection> sections;
  std::vector<TChoice> choices;

  std::int32_t numEntities = 0;
  std::list<t_entity> entities;
  std::int32_t numInvItems = 0;
  std::list<t_inventory> lines;
  std::int32_t numPlayers = 0;
  std::vector<TPlayer> players;

  // The window: the pool of action records, the fixed buttons, the pictures.
  std::vector<TActionData> actions;
  std::uint8_t choiceBtnNum = 0;
  WidgetId nextButtonId = 0;
  FixedButtonsShown fixedShown{};
  std::vector<std::string> pictures;
};

KeptState captureGame(const Game& game);
// The framed bytes; `version` other than kKeptFormat only for tests.
std::string encodeKept(const KeptState& state, std::uint32_t version = kKeptFormat);
// Reads the frame and the payload's layout; no rule of the game is checked.
LoadResult decodeKept(std::string_view bytes, KeptState& state);
// The first rule of the game the state breaks, measured against a fresh
// game's tables; empty when there is none.
std::string checkKept(const KeptState& state, const Game& fresh);
// Puts a checked state into the game and shows it on its platform.
void applyKept(const KeptState& state, Game& game);
// checkKept() then applyKept(): the first fault, with fresh untouched; or
// empty, the game restored (as restoreGame() does from bytes).
std::string restoreKept(const KeptState& state, Game& fresh);

}  // namespace mordavel
