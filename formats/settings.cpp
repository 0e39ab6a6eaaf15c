/*
 * Writes and reads the window settings file: a comment line, a version line, a zoom step, and
 * optionally the window's size and position and a dark or light look. decodeSettings builds a
 * local copy and assigns it to the caller's settings only when the whole text passes. A rejected
 * file leaves the settings untouched and gives the reason in why. Blank lines and lines starting
 * with # are skipped anywhere, and the version line must come before every other line.
 */
#include "formats/settings.h"

#include <charconv>
#include <cstdio>

namespace mordavel {

namespace {

constexpr const char* kComment =
    "# Mordavel's window as it was last left; delete this file to start afresh.\n";
constexpr const char* kVersion = "mordavel settings 1";
constexpr int kMaxZoomStep = 32;
constexpr int kMaxSide = 1 << 15;

// Reads a whole number in [lo, hi] from the front of text.
bool number(std::string_view& text, int& value, int lo, int hi) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || value < lo || value > hi) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// The form is WxH+X+Y with nothing after it; a negative position comes as a sign after the plus,
// as in "800x600+-20+40".
bool readWindow(std::string_view value, WindowSettings& s) {
  return number(value, s.w, 1, kMaxSide) && take(value, 'x') && number(value, s.h, 1, kMaxSide) &&
         take(value, '+') && number(value, s.x, -kMaxSide, kMaxSide) && take(value, '+') &&
         number(value, s.y, -kMaxSide, kMaxSide) && value.empty();
}

}  // namespace

std::string encodeSettings(const WindowSettings& s) {
  // Zoom is always written, the window only when placed, and the look only when it is not Desktop.
  std::string text = std::string(kComment) + kVersion + "\nzoom " + std::to_string(s.zoomStep) + "\n";
  if (s.placed)
    text += "window " + std::to_string(s.w) + "x" + std::to_string(s.h) + "+" +
            std::to_string(s.x) + "+" + std::to_string(s.y) + "\n";
  if (s.look != WindowSettings::Look::Desktop)
    text += s.look == WindowSettings::Look::Dark ? "look dark\n" : "look light\n";
  return text;
}

bool decodeSettings(const std::string& text, WindowSettings& settings, std::string& why) {
  WindowSettings s;
  bool versioned = false, zoomed = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    // Every line, the last one included, must end in a newline.
    if (newline == std::string_view::npos) {
      why = "its last line is cut short";
      return false;
    }
    std::string_view line = rest.substr(0, newline);
    rest.remove_prefix(newline + 1);
    // A file edited on a system that ends its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (!versioned) {
      if (line != kVersion) {
        // Any other line that begins "mordavel settings " is taken as a newer version, even a
        // malformed one.
        why = line.rfind("mordavel settings ", 0) == 0 ? "it was written by a newer version"
                                                       : "it is not a settings file";
        return false;
      }
      versioned = true;
      continue;
    }
    std::string_view value = line;
    // Each key may appear once: a second zoom, window or look line falls through to the refusal
    // below, and so does a value that fails to read.
    if (line.rfind("zoom ", 0) == 0 && !zoomed) {
      value.remove_prefix(5);
      zoomed = number(value, s.zoomStep, 0, kMaxZoomStep) && value.empty();
      if (zoomed) continue;
    } else if (line.rfind("window ", 0) == 0 && !s.placed) {
      s.placed = readWindow(line.substr(7), s);
      if (s.placed) continue;
    } else if ((line == "look dark" || line == "look light") &&
               s.look == WindowSettings::Look::Desktop) {
      s.look = line == "look dark" ? WindowSettings::Look::Dark : WindowSettings::Look::Light;
      continue;
    }
    // Said on stderr: only what prints.
    std::string shown(line.substr(0, 60));
    // At most 60 bytes are shown, and every byte outside printable ASCII becomes "?".
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    why = "it has a line that cannot be used: " + shown;
    return false;
  }
  // A file that is empty, or holds only comments and blank lines, is refused.
  if (!versioned) {
    why = "it is not a settings file";
    return false;
  }
  settings = s;
  return true;
}

}  // namespace mordavel
