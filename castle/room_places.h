// Where each room lies, for the map: its floor, and its column (west to
// east) and row (north to south) on that floor's grid. Rooms joined by a
// stairwell or the lift stand near each other on their floors. The exits
// decide where the player can go; this table only places the rooms.
#pragma once

#include <cstdint>

namespace mordavel {

// The floors from the top down, as the map draws them.
enum class Floor : std::uint8_t { Upper, Ground, Basement };
inline constexpr int kFloors = 3;
inline constexpr const char* kFloorNames[kFloors] = {"Upper floor", "Ground floor", "Basement"};

struct RoomPlace {
  std::uint16_t room;
  Floor floor;
  std::uint8_t column, row;
};

inline constexpr int kPlanColumns = 5;
inline constexpr int kPlanRows = 3;

// room, floor, column, row; rooms 1..19 in order.
inline constexpr RoomPlace kRoomPlaces[] = {
    {1, Floor::Ground, 1, 0},     // The Hallway
    {2, Floor::Ground, 1, 1},     // Audience Chamber
    {3, Floor::Ground, 1, 2},     // The Great Hall
    {4, Floor::Ground, 2, 1},     // Meeting Room
    {5, Floor::Ground, 2, 2},     // Inner Hallway
    {6, Floor::Ground, 0, 0},     // Castle Entrance
    {7, Floor::Ground, 3, 0},     // Kitchen
    {8, Floor::Ground, 3, 1},     // Store Room
    {9, Floor::Upper, 4, 1},      // The Lift
    {10, Floor::Ground, 3, 2},    // Rear Vestibule
    {11, Floor::Ground, 4, 2},    // The Exit
    {12, Floor::Basement, 3, 2},  // Dungeon
    {13, Floor::Basement, 2, 2},  // Prison Guardroom
    {14, Floor::Upper, 2, 1},     // Master Chamber
    {15, Floor::Upper, 2, 2},     // Upper Hallway
    {16, Floor::Upper, 3, 2},     // Treasury
    {17, Floor::Upper, 3, 1},     // Chambermaid Chamber
    {18, Floor::Upper, 3, 0},     // Dressing Chamber
    {19, Floor::Upper, 4, 2},     // Courtyard
};

}  // namespace mordavel
