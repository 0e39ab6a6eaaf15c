// The window's settings, as the player last left them: the story's text
// size (a step of the window's zoom), the window's size and place, and its
// look when the player chose one (without it, the desktop's). A small text
// a player may read:
//
//   # Mordavel's window as it was last left; delete this file to start afresh.
//   mordavel settings 1
//   zoom 2
//   window 900x700+120+80
//   look dark
#pragma once

#include <cstddef>
#include <string>

namespace mordavel {

struct WindowSettings {
  // Light or dark as the player chose with the window's key, or as the
  // desktop prefers.
  enum class Look { Desktop, Light, Dark };
  int zoomStep = 0;     // 0: the story's size at start
  bool placed = false;  // whether the size and place below were kept
  int x = 0, y = 0, w = 0, h = 0;
  Look look = Look::Desktop;
  friend bool operator==(const WindowSettings& a, const WindowSettings& b) {
    return a.zoomStep == b.zoomStep && a.placed == b.placed && a.look == b.look &&
           (!a.placed || (a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h));
  }
  friend bool operator!=(const WindowSettings& a, const WindowSettings& b) { return !(a == b); }
};

std::string encodeSettings(const WindowSettings& settings);
// False, with the reason in why, for anything but a whole, valid file.
bool decodeSettings(const std::string& text, WindowSettings& settings, std::string& why);

// No settings file we wrote comes near this.
constexpr std::size_t kMaxSettingsBytes = 4096;

}  // namespace mordavel
