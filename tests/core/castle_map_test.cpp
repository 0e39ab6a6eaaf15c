// The map of the castle: what the player has found, where it lies, and
// the words a screen reader is given.
#include "castle/castle_map.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "support/recording_platform.h"

namespace mordavel {
namespace {

using testing::RecordingPlatform;
using testing::TestGame;

std::uint8_t directionOf(const std::string& label) {
  const char* labels[] = {"", "Go North", "Go South", "Go East", "Go West", "Go Up", "Go Down"};
  for (std::uint8_t d = 1; d <= 6; ++d)
    if (label == labels[d]) return d;
  return 0;
}

// Seeded games played at random through game overs and restarts; after
// every press the map holds exactly the rooms the player was seen to enter
// and the exits seen taken, in order, and names no other room.
TEST(CastleMap, ASeededWalksMapHoldsExactlyTheRoomsEnteredAndTheExitsTaken) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RecordingPlatform platform;
    SteppedClock clock(seed);
    Game game(platform, clock);
    game.app.Init();
    CastleWalk seen;
    seen.enter(6);
    std::mt19937 pick(seed);
    int restarts = 0, links = 0;
    for (int move = 0; move < 600; ++move) {
      clock.tick();
      platform.tick();
      std::vector<std::pair<WidgetId, std::string>> choices;
      for (const auto& shown : platform.buttons()) choices.push_back({shown.id, shown.label});
      for (WidgetId id : {widget::InventoryBtn, widget::StatsBtn, widget::RestartGameBtn})
        if (platform.isVisible(id)) choices.push_back({id, ""});
      ASSERT_FALSE(choices.empty());
      const auto& [id, label] = choices[pick() % choices.size()];
      const std::uint16_t from = game.app.currentRm;
      platform.press(id);
      if (id == widget::RestartGameBtn) {
        ++restarts;
        seen.clear();
        seen.enter(6);
      } else if (game.app.currentRm != from) {
        seen.take(from, directionOf(label), game.app.currentRm);
      }
      ASSERT_EQ(game.rooms.walk.entered, seen.entered) << "after move " << move;
      ASSERT_EQ(game.rooms.walk.taken.size(), seen.taken.size()) << "after move " << move;
      ASSERT_TRUE(game.rooms.walk == seen) << "after move " << move;
      links = std::max(links, static_cast<int>(seen.taken.size()));

      const CastleMap map = castleMap(game);
      ASSERT_EQ(map.rooms.size(), seen.entered.size());
      for (std::size_t i = 0; i < map.rooms.size(); ++i) {
        EXPECT_EQ(map.rooms[i].id, seen.entered[i]);
        EXPECT_EQ(map.rooms[i].here, map.rooms[i].id == map.here);
      }
      std::string text;
      for (const std::string& line : mapLines(map)) text += line + "\n";
      for (const t_room& room : game.rooms.rooms()) {
        if (!seen.hasEntered(static_cast<std::uint16_t>(room.id))) {
          ASSERT_EQ(text.find(room.name + "."), std::string::npos) << text;
        }
      }
    }
    // The seeds reach game overs and restarts, and walk some way.
    EXPECT_GT(links, 3);
    if (seed == 1) {
      EXPECT_GT(restarts, 0);
    }
  }
}

// Rooms entered and exits taken as a walk would leave them.
struct Walk {
  const char* name;
  std::vector<std::uint16_t> entered;
  std::vector<CastleWalk::Link> taken;
  std::uint16_t currentRm;
  std::vector<std::string> lines;
};

TEST(CastleMap, TellsEachRoomEnteredWithItsExits) {
  const Walk walks[] = {
      {"the start",
       {6},
       {},
       6,
       {"You are here: Castle Entrance.", "Castle Entrance: east to a room not yet entered."}},
      {"into the Audience Chamber",
       {6, 1, 2},
       {{6, East, 1}, {1, South, 2}},
       2,
       {"You are here: Audience Chamber.", "Castle Entrance: east to The Hallway (one way).",
        "The Hallway: south to Audience Chamber.",
        "Audience Chamber: north to The Hallway; south and east to a room not yet entered."}},
      {"out through the exit",
       {6, 1, 2, 3, 5, 15, 14, 17, 16, 19, 9, 8, 10, 11},
       {{6, East, 1},
        {1, South, 2},
        {2, East, 3},
        {3, East, 5},
        {5, Up, 15},
        {15, North, 14},
        {14, East, 17},
        {17, South, 16},
        {16, East, 19},
        {19, North, 9},
        {9, Down, 8},
        {8, South, 10},
        {10, East, 11}},
       0,
       {"You are here: The Exit.", "Castle Entrance: east to The Hallway (one way).",
        "The Hallway: south to Audience Chamber.",
        "Audience Chamber: north to The Hallway; south and east to The Great Hall.",
        "The Great Hall: north and west to Audience Chamber; east to Inner Hallway.",
        "Inner Hallway: north and down to a room not yet entered; west to The Great Hall; up to "
        "Upper Hallway.",
        "Upper Hallway: north to Master Chamber; down to Inner Hallway.",
        "Master Chamber: south to Upper Hallway; east to Chambermaid Chamber.",
        "Chambermaid Chamber: north to a room not yet entered; south to Treasury; west to Master "
        "Chamber.",
        "Treasury: north to Chambermaid Chamber; east to Courtyard.",
        "Courtyard: north to The Lift; west to Treasury.",
        "The Lift: south to Courtyard; down to Store Room (one way).",
        "Store Room: north to a room not yet entered; south to Rear Vestibule.",
        "Rear Vestibule: north to Store Room; east to The Exit (one way).", "The Exit: no exits."}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    TestGame t;
    t.g().rooms.walk.entered = walk.entered;
    t.g().rooms.walk.taken = walk.taken;
    t.g().app.currentRm = walk.currentRm;
    EXPECT_EQ(mapLines(castleMap(t.g())), walk.lines);
  }
}

// An exit leads to a room only once that room is entered; one way when
// no exit of it leads back.
TEST(CastleMap, AnExitNamesItsRoomOnceEnteredAndTellsWhenThereIsNoWayBack) {
  TestGame t;
  t.g().rooms.walk.entered = {6, 1, 2, 3, 5, 13};
  t.g().rooms.walk.taken = {{6, East, 1}, {1, South, 2}, {2, South, 3}, {3, West, 2},
                            {2, East, 3}, {3, East, 5},  {5, Down, 13}};
  t.g().app.currentRm = 13;
  const CastleMap map = castleMap(t.g());
  const MapRoom* entrance = map.room(6);
  ASSERT_NE(entrance, nullptr);
  ASSERT_EQ(entrance->exits.size(), 1u);
  EXPECT_EQ(entrance->exits[0].to, 1);
  EXPECT_TRUE(entrance->exits[0].oneWay);
  const MapRoom* guardroom = map.room(13);
  ASSERT_NE(guardroom, nullptr);
  EXPECT_TRUE(guardroom->here);
  EXPECT_EQ(guardroom->floor, Floor::Basement);
  // Its hole east leads to a room not yet entered; its way up, never
  // taken, to the Inner Hallway, entered before.
  ASSERT_EQ(guardroom->exits.size(), 2u);
  EXPECT_EQ(guardroom->exits[0].direction, East);
  EXPECT_EQ(guardroom->exits[0].to, 0);
  EXPECT_EQ(guardroom->exits[1].direction, Up);
  EXPECT_EQ(guardroom->exits[1].to, 5);
  EXPECT_FALSE(guardroom->exits[1].oneWay);
}

// The plan places every room once, each on a cell of its own, and the
// stairs and the lift go up and down a floor.
TEST(CastleMap, ThePlanPlacesEveryRoomOnACellOfItsOwn) {
  TestGame t;
  std::set<std::tuple<Floor, int, int>> cells;
  for (const t_room& room : t.g().rooms.rooms()) {
    const RoomPlace* place = placeOf(static_cast<std::uint16_t>(room.id));
    ASSERT_NE(place, nullptr) << room.name;
    EXPECT_LT(place->column, kPlanColumns) << room.name;
    EXPECT_LT(place->row, kPlanRows) << room.name;
    EXPECT_TRUE(cells.insert({place->floor, place->column, place->row}).second) << room.name;
    for (const auto& [to, step] : {std::pair{room.u, -1}, std::pair{int{room.d}, +1}}) {
      if (to != 0) {
        EXPECT_EQ(static_cast<int>(placeOf(static_cast<std::uint16_t>(to))->floor),
                  static_cast<int>(place->floor) + step)
            << room.name;
      }
    }
  }
  EXPECT_EQ(placeOf(0), nullptr);
  EXPECT_EQ(placeOf(20), nullptr);
}

}  // namespace
}  // namespace mordavel
