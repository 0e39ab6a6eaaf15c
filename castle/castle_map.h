// The map of the castle as the player has found it, the same for every
// front end: the rooms entered, each where it lies, with its exits; the
// room the player is in. A room not yet entered is never named, nor
// placed. ui/map_plan.h lays it out for drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "castle/room_places.h"

namespace mordavel {

class Game;

struct MapExit {
  std::uint8_t direction = 0;  // 1..6, as the movement buttons
  std::uint16_t to = 0;        // 0 when it leads to a room not yet entered
  bool oneWay = false;         // no exit of `to` leads back
};

struct MapRoom {
  std::uint16_t id = 0;
  std::string name;
  Floor floor = Floor::Ground;
  int column = 0, row = 0;
  bool here = false;
  std::vector<MapExit> exits;  // north, south, east, west, up, down
};

struct CastleMap {
  std::vector<MapRoom> rooms;  // in the order first entered
  std::uint16_t here = 0;      // the room the player is in (the last one, once out)
  const MapRoom* room(std::uint16_t id) const;
  // The same rooms, exits and place of the player: drawn alike.
  friend bool operator==(const CastleMap& a, const CastleMap& b);
  friend bool operator!=(const CastleMap& a, const CastleMap& b) { return !(a == b); }
};

// The map of the game as it stands.
CastleMap castleMap(const Game& game);

// The map as text a screen reader can follow, one line each: first the
// room the player is in, then every room entered with its exits, as
// "Audience Chamber: north to The Hallway; south and east to a room not
// yet entered."
std::vector<std::string> mapLines(const CastleMap& map);

// The place of a room (1..19) on the plan; nullptr for any other number.
const RoomPlace* placeOf(std::uint16_t room);

}  // namespace mordavel
