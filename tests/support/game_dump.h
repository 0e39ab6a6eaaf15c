// A whole game written out as text, for tests that compare two games: the
// one a restart made with a fresh one, a kept-and-restored one with the one
// that went on uninterrupted.
#pragma once

#include <string>

#include "support/recording_platform.h"

namespace mordavel::testing {

// The action buttons as the player sees them and as the game means them,
// one "row: label = category target" a line.
std::string buttonsOf(Game& g, const RecordingPlatform& p);

// Everything a game holds that a restart must put back, as text: the
// application's fields, rooms, triggers, entities, inventory, players, the
// buttons on screen and the picture shown.
std::string stateOf(Game& g, const RecordingPlatform& p);

}  // namespace mordavel::testing
