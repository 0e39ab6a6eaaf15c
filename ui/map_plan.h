// The plan of the castle's map, worked out once for every front end that
// draws it: where each room's box stands, the lines of the exits, the
// arrows where there is no way back, the marks of the stairs, and the box
// each name is written in. The window draws it with FLTK, the page as SVG;
// each only chooses the size of the letters that fits a box, since only a
// front end can measure its own letters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "castle/castle_map.h"

namespace mordavel {

struct PlanBox {
  int x = 0, y = 0, w = 0, h = 0;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};

struct PlanPoint {
  int x = 0, y = 0;
};

// A name and the box it is written in: whole on one line where it fits,
// else in two halves split at the space nearest its middle (a single word
// has no halves).
struct PlanLabel {
  PlanBox box;
  std::string text;
  std::vector<std::string> halves;
  bool bold = false;
};

// An arrow's head or a stair's mark; a stair's is filled when it is known
// where it leads.
struct PlanTriangle {
  std::array<PlanPoint, 3> points;
  bool filled = true;
};

// An exit's line: from the centre of room `from` to the centre of room
// `to`, once for both ways; or, when `to` is 0, a stub out of the edge of
// `from` towards a room not yet entered or on another floor.
struct PlanExit {
  std::uint16_t from = 0, to = 0;
  PlanPoint a, b;
};

// A way up or down, and whether it is known where it leads.
struct PlanStair {
  bool up = true;
  bool known = false;
};

struct PlanRoom {
  std::uint16_t id = 0;
  PlanBox box;
  bool here = false;
  int border = 1;  // the player's room stands out by a thicker one
  PlanLabel name;  // kept off the border
  std::vector<PlanStair> stairs;
};

struct MapPlan {
  PlanBox area;
  PlanBox drawn;  // all that is drawn, with a margin: a drawing that scales fills its place with it
  int nameSize = 0;                  // the rooms' names at most this large
  int headingSize = 0;               // the floors' names at most this large
  std::vector<PlanLabel> headings;   // the floors with rooms entered, from the top down
  std::vector<PlanExit> exits;       // drawn under the rooms
  std::vector<PlanTriangle> arrows;  // one way: the tip on the edge of the room it leads into
  std::vector<PlanRoom> rooms;       // in the map's order
};

// Letters never smaller than this, so that a name stays readable.
inline constexpr int kSmallestMapText = 8;

// The plan of the map in the area, its names as large as textSize at most:
// the floors with rooms entered from the top down, each a heading and its
// rows; the columns entered on any floor, so that the stairs line up.
MapPlan planMap(const CastleMap& map, PlanBox area, int textSize);

// A stair's mark in its room: up in the top right corner, down in the
// bottom right; as large as two thirds of the names' letters (the size they
// are drawn at), never more than a quarter of the room's height.
PlanTriangle stairMark(const PlanRoom& room, const PlanStair& stair, int letterSize);

}  // namespace mordavel
