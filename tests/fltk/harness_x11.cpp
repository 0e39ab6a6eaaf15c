// What the harness does through Xlib, kept apart from the rest because of
// Xlib's macros: the X server, the close request, and a look at which
// button has the focus.
#include "fltk/harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace mordavel::window_testing {

XServer::XServer(int depth, const std::string& size) {
  before_ = display;
  start(depth, size);
}

void XServer::start(int depth, const std::string& size) {
  // -displayfd 1: it tells the display number it chose on its stdout once
  // it is ready. -noreset: see the top of harness.h.
  Command xvfb({"Xvfb", "-displayfd", "1", "-noreset", "-screen", "0",
                size + "x" + std::to_string(depth), "-nolisten", "tcp"});
  xvfb.patience = kPatience;
  xvfb_ = std::make_unique<Process>(xvfb);
  ASSERT_TRUE(xvfb_->waitForOutput("\n")) << "Xvfb gave no display number";
  const std::string number = trimmed(xvfb_->sofar().out);
  display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);

  // The number must answer, and from our own server: a number that some
  // other server also claims would send the game elsewhere.
  ::Display* d = XOpenDisplay(display.c_str());
  ASSERT_NE(d, nullptr) << "cannot connect to our Xvfb at " << display << ": Xvfb "
                        << xvfb_->sofar().told();
  connection_ = d;
  const int fd = ConnectionNumber(d);
  fcntl(fd, F_SETFD, FD_CLOEXEC);  // the game and the tools must not share it
  ucred peer{};
  socklen_t peerSize = sizeof peer;
  ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize), 0) << strerror(errno);
  ASSERT_EQ(peer.pid, xvfb_->pid()) << "display " << display << " is served by process "
                                    << peer.pid << ", not by our Xvfb " << xvfb_->pid();
  started_ = true;
}

// Whatever start() got to before it failed is undone too.
XServer::~XServer() {
  if (connection_) XCloseDisplay(static_cast<::Display*>(connection_));
  if (xvfb_) xvfb_->stop(SIGTERM);
  display = before_;
  if (before_.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", before_.c_str(), 1);
}

namespace {
bool xFailed = false;
int noteFailure(::Display*, XErrorEvent*) {
  xFailed = true;
  return 0;
}
}  // namespace

bool askToClose(const std::string& display, const std::string& window) {
  if (window.empty()) return false;
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  // A window that is already gone is a failed request, not the end of the
  // test process (Xlib's own handler would exit).
  xFailed = false;
  const auto previous = XSetErrorHandler(noteFailure);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = std::stoul(window);
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev) != 0;
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return sent && !xFailed;
}

namespace {

// Waits for the answer to a request for what the primary selection offers.
bool selectionAnswered(::Display* d, Window requestor) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    XEvent ev;
    while (XPending(d)) {
      XNextEvent(d, &ev);
      if (ev.type == SelectionNotify && ev.xselection.requestor == requestor) {
        if (ev.xselection.property != None) XDeleteProperty(d, requestor, ev.xselection.property);
        return true;
      }
    }
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 50);
  }
  return false;
}

// Returns once the game has handled every event sent to it before and
// drawn what came of them. The game owns the primary selection from the
// first read of the story on, and answers a request for it in turn with
// its other events; FLTK draws before it waits for more, and what a client
// asks of the server is done in order, so by the answer to a second
// request the drawing after the first is on screen. False when nobody
// owns the selection (no story read yet).
bool throughTheGame(::Display* d) {
  if (XGetSelectionOwner(d, XA_PRIMARY) == None) return false;
  const Window requestor = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  const Atom into = XInternAtom(d, "MORDAVEL_HARNESS", False);
  bool answered = true;
  for (int trip = 0; trip < 2 && answered; ++trip) {
    XConvertSelection(d, XA_PRIMARY, targets, into, requestor, CurrentTime);
    XFlush(d);
    answered = selectionAnswered(d, requestor);
  }
  XDestroyWindow(d, requestor);
  return answered;
}

// The focused button wears a ring in the selection colour (dark blue) just
// inside its frame, three pixels in from its edges; its right side tells it
// from a wider button with the same corner.
bool showsFocus(XImage* image, const Rect& r) {
  if (r.x < 0 || r.y < 0 || r.x + r.w > image->width || r.y + r.h > image->height) return false;
  auto ring = [&](int x, int y) {
    const unsigned long pixel = XGetPixel(image, x, y);
    // TrueColor at any depth: each channel scaled to 0..255 by its mask.
    const auto channel = [&](unsigned long mask) {
      return mask ? static_cast<int>((pixel & mask) * 255 / mask) : 0;
    };
    return channel(image->red_mask) < 0x40 && channel(image->green_mask) < 0x40 &&
           channel(image->blue_mask) > 0x60;
  };
  const int left = r.x + 3, right = r.x + r.w - 4, top = r.y + 3, bottom = r.y + r.h - 4;
  return ring(left, r.cy()) && ring(right, r.cy()) && ring(r.cx(), top) && ring(r.cx(), bottom);
}

}  // namespace

std::optional<Rect> focusedButton(const std::string& window) {
  if (window.empty()) return std::nullopt;
  ::Display* d = XOpenDisplay(XServer::display.c_str());
  if (!d) return std::nullopt;
  xFailed = false;
  const auto previous = XSetErrorHandler(noteFailure);
  throughTheGame(d);
  const Window w = std::stoul(window);
  XWindowAttributes at{};
  std::optional<Rect> found;
  // Only the right-hand column of buttons is looked at; it keeps to the
  // window's right edge.
  const Rect column{actionRow(0).x - 2, actionRow(0).y - 2, actionRow(0).w + 4,
                    kVisit.y + kVisit.h - actionRow(0).y + 4};
  if (XGetWindowAttributes(d, w, &at) && !xFailed && at.width >= 800 && at.height >= 600) {
    const int dx = at.width - 800;
    if (XImage* image = XGetImage(d, w, column.x + dx, column.y, column.w, column.h, AllPlanes,
                                  ZPixmap)) {
      std::vector<Rect> buttons;
      for (int row = 0; row < 8; ++row) buttons.push_back(actionRow(row));
      for (const Rect& r : {kRestart, kConsume, kStats, kInventory, kVisit, kInstructions})
        buttons.push_back(r);
      for (const Rect& r : buttons) {
        if (showsFocus(image, {r.x - column.x, r.y - column.y, r.w, r.h})) {
          found = Rect{r.x + dx, r.y, r.w, r.h};
          break;
        }
      }
      XDestroyImage(image);
    }
  }
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return found;
}

namespace {

// Started before the first test of the process, stopped after the last.
class OneServer : public ::testing::Environment {
 public:
  void SetUp() override {
    server_ = std::make_unique<XServer>();
    ASSERT_TRUE(server_->started()) << "no X server for the tests";
  }
  void TearDown() override { server_.reset(); }

 private:
  std::unique_ptr<XServer> server_;
};
[[maybe_unused]] ::testing::Environment* const xserver =
    ::testing::AddGlobalTestEnvironment(new OneServer);

}  // namespace

}  // namespace mordavel::window_testing
