#include "ui/map_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "castle/room_mgr.h"

namespace mordavel {

namespace {

// The columns entered on any floor, so that the stairs line up; the rows
// entered on each floor.
struct Grid {
  int firstColumn = kPlanColumns, lastColumn = 0;
  std::array<int, kFloors> firstRow{}, lastRow{};
  int rows = 0, floors = 0;

  explicit Grid(const CastleMap& map) {
    firstRow.fill(kPlanRows);
    lastRow.fill(-1);
    for (const MapRoom& room : map.rooms) {
      const int f = static_cast<int>(room.floor);
      firstColumn = std::min(firstColumn, room.column);
      lastColumn = std::max(lastColumn, room.column);
      firstRow[f] = std::min(firstRow[f], room.row);
      lastRow[f] = std::max(lastRow[f], room.row);
    }
    for (int f = 0; f < kFloors; ++f)
      if (lastRow[f] >= 0) {
        rows += lastRow[f] - firstRow[f] + 1;
        ++floors;
      }
  }
  int columns() const { return lastColumn - firstColumn + 1; }
  bool holds(int floor) const { return lastRow[floor] >= 0; }
};

// The grid's cells in the area: a heading a floor, then its rows; cells no
// larger than a third of the area, so that a castle barely entered does
// not fill it with one room; the grid in the middle.
struct Cells {
  const Grid& grid;
  int cellW, cellH, gapX, gapY, heading, left, usedW;
  std::array<int, kFloors> floorTop{};

  Cells(const Grid& g, PlanBox area, int headingSize) : grid(g) {
    const int margin = 4;
    heading = headingSize + 4;
    cellW = std::min((area.w - 2 * margin) / g.columns(), area.w / 3);
    cellH = std::min((area.h - 2 * margin - g.floors * heading) / g.rows, area.h / 3);
    gapX = std::max(6, cellW / 6);
    gapY = std::max(6, cellH / 4);
    usedW = cellW * g.columns();
    left = area.x + (area.w - usedW) / 2;
    int top = area.y + (area.h - cellH * g.rows - heading * g.floors) / 2;
    for (int f = 0; f < kFloors; ++f) {
      if (!g.holds(f)) continue;
      floorTop[f] = top;
      top += heading + cellH * (g.lastRow[f] - g.firstRow[f] + 1);
    }
  }

  PlanBox of(const MapRoom& room) const {
    const int f = static_cast<int>(room.floor);
    return {left + (room.column - grid.firstColumn) * cellW + gapX / 2,
            floorTop[f] + heading + (room.row - grid.firstRow[f]) * cellH + gapY / 2, cellW - gapX,
            cellH - gapY};
  }
};

// The halves of a name of more than one word, split at the space nearest
// its middle; none for a single word.
std::vector<std::string> halvesOf(const std::string& name) {
  std::size_t best = std::string::npos;
  const auto off = [&](std::size_t i) {
    return std::abs(2 * static_cast<long>(i) - long(name.size()));
  };
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == ' ' && (best == std::string::npos || off(i) < off(best))) best = i;
  if (best == std::string::npos) return {};
  return {name.substr(0, best), name.substr(best + 1)};
}

// An arrow's head of the given size, its tip at `tip`, pointing away from
// `from`.
PlanTriangle arrowHead(PlanPoint tip, PlanPoint from, int size) {
  const double dx = tip.x - from.x, dy = tip.y - from.y;
  const double length = std::max(1.0, std::hypot(dx, dy));
  const double ux = dx / length, uy = dy / length;
  const double bx = tip.x - ux * size, by = tip.y - uy * size;
  const auto at = [](double x, double y) {
    return PlanPoint{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  };
  return {{tip, at(bx - uy * size * 0.6, by + ux * size * 0.6),
           at(bx + uy * size * 0.6, by - ux * size * 0.6)}};
}

// The point on the edge of box `to` where the line from `from`'s centre
// comes into it.
PlanPoint edgeTowards(const PlanBox& to, const PlanBox& from) {
  const int dx = to.cx() - from.cx(), dy = to.cy() - from.cy();
  const bool across = std::abs(dx) * to.h >= std::abs(dy) * to.w;
  return {to.cx() - (across ? (dx > 0 ? 1 : -1) * to.w / 2 : 0),
          to.cy() - (across ? 0 : (dy > 0 ? 1 : -1) * to.h / 2)};
}

bool joined(const MapPlan& plan, std::uint16_t a, std::uint16_t b) {
  return std::any_of(plan.exits.begin(), plan.exits.end(), [&](const PlanExit& e) {
    return (e.from == a && e.to == b) || (e.from == b && e.to == a);
  });
}

// The exits across a floor: a line to each room entered, once for both
// ways, with an arrow where there is no way back; a stub towards the
// others. Up and down are the rooms' own marks.
void planExits(const CastleMap& map, const Cells& cells, MapPlan& plan) {
  const int arrow = std::max(5, std::min(cells.gapX, cells.gapY) / 2 + 2);
  for (const MapRoom& room : map.rooms) {
    const PlanBox from = cells.of(room);
    for (const MapExit& exit : room.exits) {
      if (exit.direction == Up || exit.direction == Down) continue;
      const MapRoom* to = exit.to ? map.room(exit.to) : nullptr;
      if (to != nullptr && to->floor == room.floor) {
        if (joined(plan, room.id, to->id)) continue;
        const PlanBox there = cells.of(*to);
        plan.exits.push_back({room.id, to->id, {from.cx(), from.cy()}, {there.cx(), there.cy()}});
        if (exit.oneWay)
          plan.arrows.push_back(arrowHead(edgeTowards(there, from), {from.cx(), from.cy()}, arrow));
        continue;
      }
      const int dx = exit.direction == East ? 1 : exit.direction == West ? -1 : 0;
      const int dy = exit.direction == South ? 1 : exit.direction == North ? -1 : 0;
      const PlanPoint out{from.cx() + dx * from.w / 2, from.cy() + dy * from.h / 2};
      plan.exits.push_back(
          {room.id, 0, out, {out.x + dx * cells.gapX * 2 / 3, out.y + dy * cells.gapY * 2 / 3}});
    }
  }
}

void planRooms(const CastleMap& map, const Cells& cells, MapPlan& plan) {
  for (const MapRoom& room : map.rooms) {
    PlanRoom r;
    r.id = room.id;
    r.box = cells.of(room);
    r.here = room.here;
    r.border = room.here ? 3 : 1;
    // A line's width straddles the box's edge: the name keeps 2 pixels off
    // its inner half on either side.
    const int off = r.border / 2 + 1;
    r.name = {{r.box.x + off + 2, r.box.y + off, r.box.w - 2 * off - 4, r.box.h - 2 * off},
              room.name,
              halvesOf(room.name),
              room.here};
    for (const MapExit& exit : room.exits)
      if (exit.direction == Up || exit.direction == Down)
        r.stairs.push_back({exit.direction == Up, exit.to != 0});
    plan.rooms.push_back(std::move(r));
  }
}

// The box around the headings, the rooms and the exits' lines, 4 pixels
// wider on every side, within the area.
PlanBox drawnIn(const MapPlan& plan) {
  int left = plan.area.x + plan.area.w, top = plan.area.y + plan.area.h;
  int right = plan.area.x, bottom = plan.area.y;
  const auto take = [&](int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  };
  for (const PlanLabel& heading : plan.headings) {
    take(heading.box.x, heading.box.y);
    take(heading.box.x + heading.box.w, heading.box.y + heading.box.h);
  }
  for (const PlanRoom& room : plan.rooms) {
    take(room.box.x, room.box.y);
    take(room.box.x + room.box.w, room.box.y + room.box.h);
  }
  for (const PlanExit& exit : plan.exits) take(exit.b.x, exit.b.y);
  left = std::max(plan.area.x, left - 4), top = std::max(plan.area.y, top - 4);
  right = std::min(plan.area.x + plan.area.w, right + 4);
  bottom = std::min(plan.area.y + plan.area.h, bottom + 4);
  return {left, top, right - left, bottom - top};
}

}  // namespace

PlanTriangle stairMark(const PlanRoom& room, const PlanStair& stair, int letterSize) {
  const PlanBox& box = room.box;
  const int size = std::max(5, std::min(box.h / 4, letterSize * 2 / 3));
  const int x = box.x + box.w - size - 3;
  const int y = stair.up ? box.y + 3 : box.y + box.h - size - 3;
  const int tipY = stair.up ? y : y + size, baseY = stair.up ? y + size : y;
  return {{PlanPoint{x + size / 2, tipY}, PlanPoint{x, baseY}, PlanPoint{x + size, baseY}},
          stair.known};
}

MapPlan planMap(const CastleMap& map, PlanBox area, int textSize) {
  MapPlan plan;
  plan.area = area;
  plan.nameSize = std::max(kSmallestMapText, textSize);
  if (map.rooms.empty()) return plan;
  const Grid grid(map);
  plan.headingSize = std::max(kSmallestMapText, std::min(textSize, area.h / (grid.floors * 5)));
  const Cells cells(grid, area, plan.headingSize);
  for (int f = 0; f < kFloors; ++f) {
    if (!grid.holds(f)) continue;
    PlanLabel& heading = plan.headings.emplace_back();
    heading.box = {cells.left + 2, cells.floorTop[f], cells.usedW - 2, cells.heading};
    heading.text = kFloorNames[f];
  }
  planExits(map, cells, plan);
  planRooms(map, cells, plan);
  plan.drawn = drawnIn(plan);
  return plan;
}

}  // namespace mordavel
