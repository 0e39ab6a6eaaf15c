// The story's letters: Tahoma, which Debian ships with Wine's fonts in a
// folder fontconfig does not scan, or a fallback when it cannot be had.
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace mordavel {

// The font and size the story area starts with.
inline constexpr Fl_Font kStoryFont = FL_FREE_FONT;
inline constexpr int kStoryFontSize = 10;

// Adds Tahoma to fontconfig and makes kStoryFont the family the story can
// have: "Tahoma", or the fallback. Call before FLTK opens any font.
// Returns the family.
std::string prepareStoryFont();

}  // namespace mordavel
