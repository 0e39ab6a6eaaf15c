// How the window names itself to the desktop: its class, which the desktop
// entry's StartupWMClass matches, and its icon.
#pragma once

class Fl_Window;

namespace mordavel {

// FLTK sends this as the instance name and, capitalised ("Mordavel"), as
// the class of WM_CLASS.
inline constexpr const char* kWindowClass = "mordavel";

// Call before the window is shown.
void giveDesktopIdentity(Fl_Window& window);

}  // namespace mordavel
