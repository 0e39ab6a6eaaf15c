/*
 * Builds the player's map from the room table and the walk record, then turns that map into text
 * lines. castleMap takes rooms in the order they were entered and keeps only those that both the
 * room table and the place table know. It reveals where an exit leads only once that exit was
 * taken or its room entered. mapLines then groups each room's exits by destination. Equality
 * compares the player's room, room ids, here flags and exits, in order, but not names or grid
 * places.
 */
#include "castle/castle_map.h"

#include <algorithm>

#include "app/game.h"

namespace mordavel {

namespace {

// Indexed by the direction codes 1..6, so slot 0 is never read for a real exit.
constexpr const char* kDirectionWords[] = {"", "north", "south", "east", "west", "up", "down"};

std::int32_t exitOf(const t_room& room, int direction) {
  switch (direction) {
    case North:
      return room.n;
    case South:
      return room.s;
    case East:
      return room.e;
    case West:
      return room.w;
    case Up:
      return room.u;
    case Down:
      return room.d;
    default:
      return 0;
  }
}

// True when any of the six exits of room reaches to, for example: The Lift (9) goes down to 8, but
// the Store Room's exits lead only to 7 and 10, so that step is one way.
bool leadsTo(const t_room& room, std::int32_t to) {
  for (int d = North; d <= Down; ++d)
    if (exitOf(room, d) == to) return true;
  return false;
}

// "north", "north and east", "north, south and east".
std::string listed(const std::vector<std::uint8_t>& directions) {
  std::string out;
  for (std::size_t i = 0; i < directions.size(); ++i) {
    if (i > 0) out += i + 1 == directions.size() ? " and " : ", ";
    out += kDirectionWords[directions[i]];
  }
  return out;
}

}  // namespace

const RoomPlace* placeOf(std::uint16_t room) {
  for (const RoomPlace& place : kRoomPlaces)
    if (place.room == room) return &place;
  return nullptr;
}

const MapRoom* CastleMap::room(std::uint16_t id) const {
  for (const MapRoom& r : rooms)
    if (r.id == id) return &r;
  return nullptr;
}

bool operator==(const CastleMap& a, const CastleMap& b) {
  const auto sameExits = [](const MapRoom& x, const MapRoom& y) {
    return std::equal(x.exits.begin(), x.exits.end(), y.exits.begin(), y.exits.end(),
                      [](const MapExit& p, const MapExit& q) {
                        return p.direction == q.direction && p.to == q.to && p.oneWay == q.oneWay;
                      });
  };
  return a.here == b.here &&
         std::equal(a.rooms.begin(), a.rooms.end(), b.rooms.begin(), b.rooms.end(),
                    [&](const MapRoom& x, const MapRoom& y) {
                      return x.id == y.id && x.here == y.here && sameExits(x, y);
                    });
}

CastleMap castleMap(const Game& game) {
  const CastleWalk& walk = game.rooms.walk;
  CastleMap map;
  // Out of the castle, the player is where the last step led.
  map.here = game.app.currentRm;
  // A currentRm of 0 with no step taken leaves here at 0, which no map room has, so no room is
  // marked here.
  if (map.here == 0 && !walk.taken.empty()) map.here = walk.taken.back().to;

  map.rooms.reserve(walk.entered.size());
  for (const std::uint16_t id : walk.entered) {
    const t_room* room = game.rooms.find(id);
    const RoomPlace* place = placeOf(id);
    if (room == nullptr || place == nullptr) continue;
    MapRoom r;
    r.id = id;
    r.name = room->name;
    r.floor = place->floor;
    r.column = place->column;
    r.row = place->row;
    r.here = id == map.here;
    for (int d = North; d <= Down; ++d) {
      const std::int32_t to = exitOf(*room, d);
      if (to == 0) continue;
      MapExit exit;
      exit.direction = static_cast<std::uint8_t>(d);
      // The destination stays 0 and unnamed until this very exit was taken or its room was entered
      // some other way; the Audience Chamber's south and east both lead to 3, so entering 3
      // through the south door also reveals the east one.
      if (walk.hasTaken(id, exit.direction) || walk.hasEntered(static_cast<std::uint16_t>(to))) {
        exit.to = static_cast<std::uint16_t>(to);
        const t_room* there = game.rooms.find(to);
        // For an exit not yet known, oneWay stays false, so mapLines never adds "(one way)" to a
        // room not yet entered.
        exit.oneWay = there != nullptr && !leadsTo(*there, id);
      }
      r.exits.push_back(exit);
    }
    map.rooms.push_back(std::move(r));
  }
  return map;
}

std::vector<std::string> mapLines(const CastleMap& map) {
  std::vector<std::string> lines;
  if (const MapRoom* here = map.room(map.here))
    lines.push_back("You are here: " + here->name + ".");
  for (const MapRoom& room : map.rooms) {
    // The exits grouped by the room they lead to, in the order of their
    // first direction; those towards rooms not yet entered together.
    struct Group {
      std::uint16_t to;
      bool oneWay;
      std::vector<std::uint8_t> directions;
    };
    std::vector<Group> groups;
    for (const MapExit& exit : room.exits) {
      Group* group = nullptr;
      // Destinations are unique among the groups, so at most one matches; all hidden exits share
      // to 0 and fall into a single group.
      for (Group& g : groups)
        if (g.to == exit.to) group = &g;
      if (group == nullptr) group = &groups.emplace_back(Group{exit.to, exit.oneWay, {}});
      group->directions.push_back(exit.direction);
    }
    std::string line = room.name + ":";
    if (groups.empty()) line += " no exits";
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const Group& g = groups[i];
      // A to of 0 finds no room, since every map room passed placeOf, whose table holds 1..19; so
      // the hidden group reads "a room not yet entered".
      const MapRoom* to = map.room(g.to);
      line += (i == 0 ? " " : "; ") + listed(g.directions) + " to " +
              (to ? to->name : std::string("a room not yet entered")) +
              (to && g.oneWay ? " (one way)" : "");
    }
    lines.push_back(line + ".");
  }
  return lines;
}

}  // namespace mordavel
