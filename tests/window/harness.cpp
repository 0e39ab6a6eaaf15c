// The parts of the window tests' harness that are built once: the X server
// for the whole test process, and the close request (kept apart from the
// rest because of Xlib's macros).
#include "window/harness.h"

#include <X11/Xlib.h>

namespace mordavel::window_testing {

bool askToClose(const std::string& display, const std::string& window) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = std::stoul(window);
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev) != 0;
  XFlush(d);
  XCloseDisplay(d);
  return sent;
}

namespace {
// Started before the first test of the process, stopped after the last.
[[maybe_unused]] ::testing::Environment* const xserver =
    ::testing::AddGlobalTestEnvironment(new XServer);
}  // namespace

}  // namespace mordavel::window_testing
