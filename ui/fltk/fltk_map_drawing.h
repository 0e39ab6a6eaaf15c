// The castle's map drawn with FLTK's own drawing, for the picture panel.
#pragma once

#include "castle/castle_map.h"

namespace mordavel {

// Draws the map's plan (ui/map_plan.h) for the box (x, y, w, h) of the
// window being drawn. The names are drawn at textSize, or smaller where
// one would not fit its box: one size for all rooms, measured in the
// letters they are drawn in.
void drawCastleMap(const CastleMap& map, int x, int y, int w, int h, int textSize);

}  // namespace mordavel
