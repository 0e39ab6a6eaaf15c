#pragma once

#include <ctime>
#include <string>

namespace mordavel {

// `when` in the player's local time, written by strftime's `format`
// ("%Y-%m-%d %H:%M" and the like; the result is at most 63 characters).
inline std::string localTimeText(std::time_t when, const char *format) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

} // namespace mordavel
