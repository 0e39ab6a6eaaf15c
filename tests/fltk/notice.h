// The game's notice window (what the openers could not do), found by its
// title and read back through the clipboard like the story.
#pragma once

#include "fltk/harness.h"

namespace mordavel::window_testing {

// The notice's text, or "" while no notice window is up.
inline std::string noticeText() {
  const std::string window =
      trimmed(run("xdotool search --onlyvisible --name '^Mordavel: notice$' 2>/dev/null"));
  if (window.empty() || window.find('\n') != std::string::npos) return {};
  const std::string marker = "(clipboard not yet taken by the notice)";
  run("printf '%s' '" + marker + "' | xclip -i -selection clipboard >/dev/null 2>&1");
  run("xdotool mousemove --window " + window + " 40 30 click 1");
  run("xdotool key --clearmodifiers ctrl+a ctrl+c");
  std::string text;
  for (int poll = 0; poll < 10; ++poll) {
    text = run("xclip -o -selection clipboard 2>/dev/null");
    if (!text.empty() && text != marker) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// Waits until the notice tells every one of parts.
inline ::testing::AssertionResult noticeTells(const std::vector<std::string>& parts) {
  std::string text;
  const bool told = waitFor([&] {
    text = noticeText();
    for (const std::string& part : parts)
      if (text.find(part) == std::string::npos) return false;
    return true;
  });
  if (told) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the notice reads \"" << text << "\"";
}

}  // namespace mordavel::window_testing
