// The letters that press the fixed buttons, the same in every front end:
// the terminal lists them as its choices, the window takes them as keys.
#pragma once

#include "ui/platform.h"

namespace mordavel {

struct FixedKey {
  char letter;
  WidgetId id;
};

// In the order the terminal lists them.
inline constexpr FixedKey kFixedKeys[] = {
    {'i', widget::InventoryBtn},   {'c', widget::ConsumeBtn},     {'s', widget::StatsBtn},
    {'r', widget::RestartGameBtn}, {'h', widget::InstructionBtn}, {'v', widget::VisitURLBtn},
};

// Shows the map of the castle, in every front end; none of the letters
// above.
inline constexpr char kMapKey = 'm';

}  // namespace mordavel
