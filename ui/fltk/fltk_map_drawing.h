// The castle's map drawn with FLTK's own drawing, for the picture panel.
#pragma once

#include "castle/castle_map.h"

namespace mordavel {

// Draws the map into the box (x, y, w, h) of the window being drawn: the
// floors with rooms entered from the top down, each room where it lies,
// the exits known as lines (an arrow where there is no way back), the
// others as stubs, up and down as triangles, the player's room marked.
// The names are drawn at textSize, or smaller where they would not fit.
void drawCastleMap(const CastleMap& map, int x, int y, int w, int h, int textSize);

}  // namespace mordavel
