// The window's keys as players are told them, one key or group a line: by
// F1 in the window, and by mordavel --help, which needs no window for it.
// fltk_window_keys.cpp handles them: a key changed there changes here too.
#pragma once

namespace mordavel {

inline constexpr const char* kWindowKeys =
    "1 to 8: the action buttons, from the top\n"
    "i, c, s: Show Inventory, Consume, Show Stats\n"
    "r: Restart Game (once a game is over)\n"
    "h, v: Get Instructions, Visit the web site\n"
    "m: the map of the castle, or the picture again (Escape)\n"
    "Tab, Shift+Tab, Up, Down: move among the buttons\n"
    "Enter, Space: press the button with the focus\n"
    "Ctrl+plus, Ctrl+minus, Ctrl+0: larger, smaller, usual text\n"
    "Ctrl+S: save the story to a file\n"
    "Ctrl+D: the dark look, or the light one\n"
    "Ctrl+N: a new game\n"
    "Ctrl+R: the record of finished games\n"
    "F11: full screen, or back\n"
    "Ctrl+Q: leave the game\n"
    "F1: these keys\n"
    "Escape: close a notice, then the map\n";

}  // namespace mordavel
