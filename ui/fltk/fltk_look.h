// The window's two looks: light, FLTK's own colours as the window has
// always had them, and dark for the night; and the desktop's preference
// between them.
#pragma once

namespace mordavel {

// Whether the desktop prefers dark: the XDG desktop portal's appearance
// color-scheme, or where no portal answers, GNOME's color-scheme setting.
// Light, and nothing said, when neither answers within a moment.
bool desktopPrefersDark();

// Gives every window the look, and draws the ones showing again.
void useLook(bool dark);

}  // namespace mordavel
