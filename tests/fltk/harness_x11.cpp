// What the harness does through Xlib, kept apart from the rest because of
// Xlib's macros: the X server, and the close request.
#include "fltk/harness.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mordavel::window_testing {

namespace {

std::string statusOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return "Xvfb is still running";
  if (WIFEXITED(status)) return "Xvfb exited with status " + std::to_string(WEXITSTATUS(status));
  return "Xvfb was killed by signal " + std::to_string(WTERMSIG(status));
}

// Reads the display number Xvfb writes once it is ready, waiting no longer
// than the harness's patience.
std::string readDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    char c;
    if (read(fd, &c, 1) != 1) return {};
    if (c == '\n') return number;
    number += c;
  }
}

}  // namespace

XServer::XServer(int depth, const std::string& size) {
  before_ = display;
  start(depth, size);
}

void XServer::start(int depth, const std::string& size) {
  const std::string screen = size + "x" + std::to_string(depth);
  char log[] = "/tmp/mordavel-xvfb-XXXXXX";
  const int logFd = mkstemp(log);
  ASSERT_GE(logFd, 0) << strerror(errno);
  log_ = log;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0) << strerror(errno);
  const std::string writeEnd = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ < 0) {
    for (int fd : {fds[0], fds[1], logFd}) close(fd);
    FAIL() << "cannot start Xvfb: " << strerror(errno);
  }
  if (pid_ == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    // -noreset: see the top of harness.h.
    execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-noreset", "-screen", "0", screen.c_str(),
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  close(logFd);
  const std::string number = readDisplayNumber(fds[0]);
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb gave no display number: " << statusOf(pid_)
                               << "; its log:\n" << readFile(log_);
  display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);

  // The number must answer, and from our own server: a number that some
  // other server also claims would send the game elsewhere.
  ::Display* d = XOpenDisplay(display.c_str());
  ASSERT_NE(d, nullptr) << "cannot connect to our Xvfb at " << display << ": " << statusOf(pid_)
                        << "; its log:\n" << readFile(log_);
  connection_ = d;
  const int fd = ConnectionNumber(d);
  fcntl(fd, F_SETFD, FD_CLOEXEC);  // the game and the tools must not share it
  ucred peer{};
  socklen_t size = sizeof peer;
  ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size), 0) << strerror(errno);
  ASSERT_EQ(peer.pid, pid_) << "display " << display << " is served by process " << peer.pid
                            << ", not by our Xvfb " << pid_;
  started_ = true;
}

// Whatever start() got to before it failed is undone too.
XServer::~XServer() {
  if (connection_) XCloseDisplay(static_cast<::Display*>(connection_));
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!log_.empty()) unlink(log_.c_str());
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
