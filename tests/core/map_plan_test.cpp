// The map's plan, which the window and the page both draw: boxes apart,
// every line where it belongs, every name inside its own room.
#include "ui/map_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <utility>

#include "castle/room_mgr.h"
#include "support/recording_platform.h"

namespace mordavel {

// For the failures' messages (found beside PlanBox).
std::ostream& operator<<(std::ostream& out, const PlanBox& b) {
  return out << b.w << "x" << b.h << "+" << b.x << "+" << b.y;
}

namespace {

using testing::TestGame;

bool inside(const PlanBox& in, const PlanBox& out) {
  return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w &&
         in.y + in.h <= out.y + out.h;
}
bool inside(const PlanPoint& p, const PlanBox& box) {
  return p.x >= box.x && p.y >= box.y && p.x <= box.x + box.w && p.y <= box.y + box.h;
}
// On the box's edge, or at most a pixel off it.
bool onEdge(const PlanPoint& p, const PlanBox& box) {
  const bool onX = p.x >= box.x - 1 && p.x <= box.x + box.w + 1;
  const bool onY = p.y >= box.y - 1 && p.y <= box.y + box.h + 1;
  return onX && onY &&
         (std::abs(p.x - box.x) <= 1 || std::abs(p.x - box.x - box.w) <= 1 ||
          std::abs(p.y - box.y) <= 1 || std::abs(p.y - box.y - box.h) <= 1);
}
bool apart(const PlanBox& a, const PlanBox& b) {
  return a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
}

struct Walk {
  const char* name;
  std::vector<std::uint16_t> entered;
  std::vector<CastleWalk::Link> taken;
  std::uint16_t here;
};

const Walk kWalks[] = {
    {"the start", {6}, {}, 6},
    {"into the Audience Chamber", {6, 1, 2}, {{6, East, 1}, {1, South, 2}}, 2},
    {"down to the guardroom",
     {6, 1, 2, 3, 5, 13},
     {{6, East, 1},
      {1, South, 2},
      {2, South, 3},
      {3, West, 2},
      {2, East, 3},
      {3, East, 5},
      {5, Down, 13}},
     13},
    {"every room", {6, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}, 17},
};

struct Area {
  PlanBox box;
  int textSize;
};
// The window's panel at its opening size and zoomed in, the panel of a
// window grown or in full screen, and a small one.
const Area kAreas[] = {{{404, 4, 384, 264}, 10},
                       {{404, 4, 384, 264}, 24},
                       {{804, 4, 384, 264}, 40},
                       {{0, 0, 200, 150}, 10}};

TEST(MapPlan, BoxesStayApartAndEveryNameAndMarkLiesInItsOwnRoom) {
  for (const Walk& walk : kWalks)
    for (const Area& area : kAreas) {
      SCOPED_TRACE(std::string(walk.name) + " in " + ::testing::PrintToString(area.box.w) + "x" +
                   std::to_string(area.box.h) + " at text size " + std::to_string(area.textSize));
      TestGame t;
      t.g().rooms.walk.entered = walk.entered;
      t.g().rooms.walk.taken = walk.taken;
      t.g().app.currentRm = walk.here;
      const MapPlan plan = planMap(castleMap(t.g()), area.box, area.textSize);
      ASSERT_EQ(plan.rooms.size(), walk.entered.size());
      for (std::size_t i = 0; i < plan.rooms.size(); ++i) {
        const PlanRoom& room = plan.rooms[i];
        EXPECT_EQ(room.id, walk.entered[i]);
        EXPECT_EQ(room.here, room.id == walk.here);
        EXPECT_EQ(room.name.bold, room.here);
        EXPECT_GT(room.box.w, 0);
        EXPECT_GT(room.box.h, 0);
        EXPECT_TRUE(inside(room.box, area.box)) << room.box;
        EXPECT_TRUE(inside(room.name.box, room.box)) << room.name.text << ": " << room.name.box;
        for (const PlanStair& stair : room.stairs)
          for (const PlanPoint& p : stairMark(room, stair, plan.nameSize).points)
            EXPECT_TRUE(inside(p, room.box)) << room.name.text;
        for (std::size_t j = 0; j < i; ++j)
          EXPECT_TRUE(apart(room.box, plan.rooms[j].box))
              << room.name.text << " " << room.box << " and " << plan.rooms[j].name.text;
        for (const PlanLabel& heading : plan.headings)
          EXPECT_TRUE(apart(room.box, heading.box)) << room.name.text << " and " << heading.text;
      }
      EXPECT_TRUE(inside(plan.drawn, area.box)) << plan.drawn;
      for (const PlanLabel& heading : plan.headings) {
        EXPECT_TRUE(inside(heading.box, area.box)) << heading.text << ": " << heading.box;
        EXPECT_TRUE(inside(heading.box, plan.drawn)) << heading.text << ": " << heading.box;
      }
      for (const PlanRoom& room : plan.rooms) EXPECT_TRUE(inside(room.box, plan.drawn)) << room.box;
      for (const PlanExit& exit : plan.exits) EXPECT_TRUE(inside(exit.b, plan.drawn));
    }
}

TEST(MapPlan, EachLineJoinsTheRoomsItsExitLeadsBetweenOnceAndAnArrowMarksNoWayBack) {
  TestGame t;
  const Walk& walk = kWalks[2];
  t.g().rooms.walk.entered = walk.entered;
  t.g().rooms.walk.taken = walk.taken;
  t.g().app.currentRm = walk.here;
  const CastleMap map = castleMap(t.g());
  const MapPlan plan = planMap(map, {404, 4, 384, 264}, 10);
  const auto boxOf = [&](std::uint16_t id) {
    for (const PlanRoom& room : plan.rooms)
      if (room.id == id) return room.box;
    ADD_FAILURE() << "no room " << id;
    return PlanBox{};
  };

  std::set<std::pair<int, int>> joins;
  for (const PlanExit& exit : plan.exits) {
    const PlanBox from = boxOf(exit.from);
    if (exit.to == 0) {
      // A stub: out of the room's edge, away from it.
      EXPECT_TRUE(onEdge(exit.a, from)) << exit.from;
      EXPECT_FALSE(inside(exit.b, from)) << exit.from;
      continue;
    }
    const PlanBox to = boxOf(exit.to);
    EXPECT_EQ(exit.a.x, from.cx());
    EXPECT_EQ(exit.a.y, from.cy());
    EXPECT_EQ(exit.b.x, to.cx());
    EXPECT_EQ(exit.b.y, to.cy());
    EXPECT_TRUE(joins.insert({std::min(exit.from, exit.to), std::max(exit.from, exit.to)}).second)
        << "twice: " << exit.from << " and " << exit.to;
  }
  // The Great Hall's two ways to the Audience Chamber make one line; the
  // Inner Hallway's way down to the guardroom is a mark, not a line.
  EXPECT_EQ(joins, (std::set<std::pair<int, int>>{{1, 2}, {1, 6}, {2, 3}, {3, 5}}));
  // Stubs: the Inner Hallway's north and the guardroom's east.
  EXPECT_EQ(std::count_if(plan.exits.begin(), plan.exits.end(),
                          [](const PlanExit& e) { return e.to == 0; }),
            2);

  // The one way from the entrance: its tip on the Hallway's west edge.
  ASSERT_EQ(plan.arrows.size(), 1u);
  const PlanPoint tip = plan.arrows[0].points[0];
  EXPECT_EQ(tip.x, boxOf(1).x);
  EXPECT_EQ(tip.y, boxOf(1).cy());
  for (const PlanPoint& p : plan.arrows[0].points) EXPECT_LE(p.x, boxOf(1).x);

  // The Inner Hallway's way down was taken, its way up not: an outlined
  // mark at the top, a filled one below.
  const PlanRoom& inner = plan.rooms[4];
  ASSERT_EQ(inner.id, 5);
  ASSERT_EQ(inner.stairs.size(), 2u);
  const PlanTriangle up = stairMark(inner, inner.stairs[0], plan.nameSize);
  const PlanTriangle down = stairMark(inner, inner.stairs[1], plan.nameSize);
  EXPECT_FALSE(up.filled);
  EXPECT_TRUE(down.filled);
  EXPECT_LT(up.points[0].y, down.points[0].y);
}

TEST(MapPlan, ANameOfSeveralWordsSplitsAtTheSpaceNearestItsMiddle) {
  TestGame t;
  t.g().rooms.walk.entered = {6, 1, 2, 3, 5, 12, 17};
  const MapPlan plan = planMap(castleMap(t.g()), {0, 0, 384, 264}, 10);
  const std::vector<std::vector<std::string>> halves = {
      {"Castle", "Entrance"},    {"The", "Hallway"},   {"Audience", "Chamber"},
      {"The Great", "Hall"},     {"Inner", "Hallway"}, {},
      {"Chambermaid", "Chamber"}};
  ASSERT_EQ(plan.rooms.size(), halves.size());
  for (std::size_t i = 0; i < halves.size(); ++i)
    EXPECT_EQ(plan.rooms[i].name.halves, halves[i]) << plan.rooms[i].name.text;
  EXPECT_EQ(plan.rooms[5].name.text, "Dungeon");
}

TEST(MapPlan, NoRoomEnteredPlansNothing) {
  const MapPlan plan = planMap(CastleMap{}, {0, 0, 384, 264}, 10);
  EXPECT_TRUE(plan.rooms.empty());
  EXPECT_TRUE(plan.headings.empty());
  EXPECT_TRUE(plan.exits.empty());
}

}  // namespace
}  // namespace mordavel
