// What the player has found of the castle in this game: the rooms entered
// and the exits taken. The map is drawn from it; a restart begins a new one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mordavel {

struct CastleWalk {
  struct Link {
    std::uint16_t from = 0;
    std::uint8_t direction = 0;  // 1..6, as the movement buttons
    std::uint16_t to = 0;
    friend bool operator==(const Link& a, const Link& b) {
      return a.from == b.from && a.direction == b.direction && a.to == b.to;
    }
  };

  std::vector<std::uint16_t> entered;  // each room once, in the order first entered
  std::vector<Link> taken;             // each exit once, in the order first taken

  bool hasEntered(std::uint16_t room) const {
    return std::find(entered.begin(), entered.end(), room) != entered.end();
  }
  bool hasTaken(std::uint16_t from, std::uint8_t direction) const {
    return std::any_of(taken.begin(), taken.end(),
                       [&](const Link& l) { return l.from == from && l.direction == direction; });
  }
  void enter(std::uint16_t room) {
    if (!hasEntered(room)) entered.push_back(room);
  }
  void take(std::uint16_t from, std::uint8_t direction, std::uint16_t to) {
    if (!hasTaken(from, direction)) taken.push_back({from, direction, to});
    enter(to);
  }
  void clear() {
    entered.clear();
    taken.clear();
  }
  friend bool operator==(const CastleWalk& a, const CastleWalk& b) {
    return a.entered == b.entered && a.taken == b.taken;
  }
};

}  // namespace mordavel
