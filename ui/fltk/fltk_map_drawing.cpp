#include "ui/fltk/fltk_map_drawing.h"

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <array>
#include <cmath>

#include "castle/room_mgr.h"

namespace mordavel {

namespace {

const Fl_Color kParchment = fl_rgb_color(0xF4, 0xEC, 0xD8);
const Fl_Color kRoom = fl_rgb_color(0xFF, 0xFD, 0xF6);
const Fl_Color kHere = fl_rgb_color(0xF2, 0xC1, 0x4E);
const Fl_Color kInk = fl_rgb_color(0x3A, 0x2E, 0x22);
constexpr Fl_Font kFont = FL_HELVETICA;
constexpr int kSmallestText = 8;

struct Cell {
  int x, y, w, h;  // the room's box
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};

// The unit step of a direction on the plan: north is up the panel.
void stepOf(int direction, int& dx, int& dy) {
  dx = direction == East ? 1 : direction == West ? -1 : 0;
  dy = direction == South ? 1 : direction == North ? -1 : 0;
}

void arrowHead(int tipX, int tipY, int fromX, int fromY, int size) {
  const double dx = tipX - fromX, dy = tipY - fromY;
  const double length = std::max(1.0, std::hypot(dx, dy));
  const double ux = dx / length, uy = dy / length;
  const double bx = tipX - ux * size, by = tipY - uy * size;
  fl_polygon(tipX, tipY, static_cast<int>(std::lround(bx - uy * size * 0.6)),
             static_cast<int>(std::lround(by + ux * size * 0.6)),
             static_cast<int>(std::lround(bx + uy * size * 0.6)),
             static_cast<int>(std::lround(by - ux * size * 0.6)));
}

// Up (pointing up) or down in the room's top or bottom right corner:
// filled when it is known where it leads.
void stairMark(const Cell& c, bool up, bool known, int size) {
  const int x = c.x + c.w - size - 3;
  const int y = up ? c.y + 3 : c.y + c.h - size - 3;
  const int tipY = up ? y : y + size, baseY = up ? y + size : y;
  fl_color(kInk);
  if (known)
    fl_polygon(x + size / 2, tipY, x, baseY, x + size, baseY);
  else
    fl_loop(x + size / 2, tipY, x, baseY, x + size, baseY);
}

}  // namespace

void drawCastleMap(const CastleMap& map, int x, int y, int w, int h, int textSize) {
  fl_color(kParchment);
  fl_rectf(x, y, w, h);
  if (map.rooms.empty()) return;

  // The columns entered on any floor, so that the stairs line up; the rows
  // entered on each floor.
  int firstColumn = kPlanColumns, lastColumn = 0;
  std::array<int, kFloors> firstRow, lastRow;
  firstRow.fill(kPlanRows);
  lastRow.fill(-1);
  for (const MapRoom& room : map.rooms) {
    const int f = static_cast<int>(room.floor);
    firstColumn = std::min(firstColumn, room.column);
    lastColumn = std::max(lastColumn, room.column);
    firstRow[f] = std::min(firstRow[f], room.row);
    lastRow[f] = std::max(lastRow[f], room.row);
  }
  const int columns = lastColumn - firstColumn + 1;
  int rows = 0, floors = 0;
  for (int f = 0; f < kFloors; ++f)
    if (lastRow[f] >= 0) {
      rows += lastRow[f] - firstRow[f] + 1;
      ++floors;
    }

  // A heading a floor, then its rows; cells no larger than a third of the
  // panel, so that a castle barely entered does not fill it with one room.
  const int margin = 4;
  int labelSize = std::max(kSmallestText, std::min(textSize, h / (floors * 5)));
  const int heading = labelSize + 4;
  const int cellW = std::min((w - 2 * margin) / columns, w / 3);
  const int cellH = std::min((h - 2 * margin - floors * heading) / rows, h / 3);
  const int gapX = std::max(6, cellW / 6), gapY = std::max(6, cellH / 4);
  const int usedW = cellW * columns, usedH = cellH * rows + heading * floors;
  const int left = x + (w - usedW) / 2;
  int top = y + (h - usedH) / 2;

  std::array<int, kFloors> floorTop{};
  for (int f = 0; f < kFloors; ++f) {
    if (lastRow[f] < 0) continue;
    floorTop[f] = top;
    top += heading + cellH * (lastRow[f] - firstRow[f] + 1);
  }
  auto cellOf = [&](const MapRoom& room) {
    const int f = static_cast<int>(room.floor);
    return Cell{left + (room.column - firstColumn) * cellW + gapX / 2,
                floorTop[f] + heading + (room.row - firstRow[f]) * cellH + gapY / 2, cellW - gapX,
                cellH - gapY};
  };

  fl_push_clip(x, y, w, h);
  // The floors' names.
  fl_font(kFont, labelSize);
  fl_color(kInk);
  for (int f = 0; f < kFloors; ++f)
    if (lastRow[f] >= 0)
      fl_draw(kFloorNames[f], left + 2, floorTop[f], usedW, heading,
              FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

  // The exits under the rooms: lines to rooms entered, stubs towards the
  // others.
  const int arrow = std::max(5, std::min(gapX, gapY) / 2 + 2);
  fl_line_style(FL_SOLID, 2);
  for (const MapRoom& room : map.rooms) {
    const Cell from = cellOf(room);
    for (const MapExit& exit : room.exits) {
      if (exit.direction == Up || exit.direction == Down) continue;
      const MapRoom* to = exit.to ? map.room(exit.to) : nullptr;
      fl_color(kInk);
      if (to != nullptr && to->floor == room.floor) {
        const Cell there = cellOf(*to);
        fl_line(from.cx(), from.cy(), there.cx(), there.cy());
        if (exit.oneWay) {
          // The tip on the edge of the room it leads into.
          const int ddx = there.cx() - from.cx(), ddy = there.cy() - from.cy();
          const bool across = std::abs(ddx) * there.h >= std::abs(ddy) * there.w;
          const int tipX = there.cx() - (across ? (ddx > 0 ? 1 : -1) * there.w / 2 : 0);
          const int tipY = there.cy() - (across ? 0 : (ddy > 0 ? 1 : -1) * there.h / 2);
          arrowHead(tipX, tipY, from.cx(), from.cy(), arrow);
        }
        continue;
      }
      int dx = 0, dy = 0;
      stepOf(exit.direction, dx, dy);
      const int sx = from.cx() + dx * from.w / 2, sy = from.cy() + dy * from.h / 2;
      fl_line(sx, sy, sx + dx * gapX * 2 / 3, sy + dy * gapY * 2 / 3);
    }
  }
  fl_line_style(0);

  // The rooms, their names as large as the story's text where they fit.
  int size = std::max(kSmallestText, textSize);
  const Cell any = cellOf(map.rooms.front());
  for (; size > kSmallestText; --size) {
    fl_font(kFont, size);
    bool fits = true;
    for (const MapRoom& room : map.rooms) {
      int mw = any.w - 6, mh = 0;
      fl_measure(room.name.c_str(), mw, mh);
      fits = fits && mw <= any.w - 4 && mh <= any.h - 2;
    }
    if (fits) break;
  }
  const int stair = std::max(5, std::min(any.h / 4, size * 2 / 3));
  for (const MapRoom& room : map.rooms) {
    const Cell c = cellOf(room);
    fl_color(room.here ? kHere : kRoom);
    fl_rectf(c.x, c.y, c.w, c.h);
    fl_color(kInk);
    fl_line_style(FL_SOLID, room.here ? 3 : 1);
    fl_rect(c.x, c.y, c.w, c.h);
    fl_line_style(0);
    fl_font(room.here ? kFont + FL_BOLD : kFont, size);
    fl_draw(room.name.c_str(), c.x + 3, c.y + 1, c.w - 6, c.h - 2, FL_ALIGN_CENTER | FL_ALIGN_WRAP);
    for (const MapExit& exit : room.exits)
      if (exit.direction == Up || exit.direction == Down)
        stairMark(c, exit.direction == Up, exit.to != 0, stair);
  }
  fl_pop_clip();
}

}  // namespace mordavel
