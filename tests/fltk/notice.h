// The game's notice windows (what the openers could not do; the
// instructions shown when their document cannot be), found by their titles
// and read back through the clipboard like the story.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fltk/harness.h"

namespace mordavel::window_testing {

inline const std::string kNotice = "Mordavel: notice";
inline const std::string kInstructionsNotice = "Mordavel: instructions";

// The notice's text, or "" while no notice window is up. A notice that
// stays up and never answers the copy fails the test: its silence is not
// an empty notice.
inline std::string noticeText(const std::string& title = kNotice) {
  const std::string window = visibleWindow(title);
  if (window.empty() || window.find('\n') != std::string::npos) return {};
  std::optional<std::string> text;
  waitFor([&] { return (text = copyAllAt(window, 40, 30)) || visibleWindow(title) != window; });
  if (!text) {
    if (visibleWindow(title) != window) return {};  // closed meanwhile
    ADD_FAILURE() << "the notice \"" << title << "\" is up but put nothing on the clipboard within "
                  << kPatience.count() << " s";
    return "(the notice could not be read)";
  }
  // A click lets go of the selection again.
  run({"xdotool", "mousemove", "--window", window, "40", "30", "click", "1"});
  return *text;
}

// Waits until the notice tells every one of parts.
inline ::testing::AssertionResult noticeTells(const std::vector<std::string>& parts,
                                              const std::string& title = kNotice) {
  std::string text;
  const bool told = waitFor([&] {
    text = noticeText(title);
    for (const std::string& part : parts)
      if (text.find(part) == std::string::npos) return false;
    return true;
  });
  if (told) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the notice reads \"" << text << "\"";
}

// Presses the notice's Close, as a player would, when a notice shows. The
// notice is raised first: a click into the game window may have put that
// over it.
inline void closeNotice() {
  const std::string window = visibleWindow(kNotice);
  if (window.empty() || window.find('\n') != std::string::npos) return;
  const int height = geometry(window)["HEIGHT"];
  run({"xdotool", "windowraise", window, "mousemove", "--window", window, "320",
       std::to_string(height - 21), "click", "1"});
  waitFor([] { return visibleWindow(kNotice).empty(); });
}

}  // namespace mordavel::window_testing
