// Starts a program and watches it, for bench/compare.sh:
//   mapped_ms     from the fork to the X server's MapNotify of its window
//   cpu2s_ms      the CPU it used in the first 2 s after the fork
//   rss_kb        its resident memory at 2 s
//   idle_cpu_ms   the CPU it used over the next IDLE seconds, left alone
//   wakeups_per_s its context switches per second over those seconds
// and then ends it (SIGTERM).
//
//   bench_map_probe IDLE program [arguments...]
#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The CPU time (ns, from the scheduler) and the context switches of every
// thread of the process.
void usage(pid_t pid, double& cpuMs, long& switches) {
  cpuMs = 0;
  switches = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + e->d_name;
    std::ifstream sched(task + "/schedstat");
    long long ns = 0;
    if (sched >> ns) cpuMs += ns / 1e6;
    std::ifstream status(task + "/status");
    std::string key;
    long n = 0;
    while (status >> key)
      if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") &&
          status >> n)
        switches += n;
  }
  closedir(dir);
}

long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kb = 0;
  while (status >> key)
    if (key == "VmRSS:" && status >> kb) return kb;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IDLE_SECONDS program [arguments...]\n", argv[0]);
    return 2;
  }
  const double idle = std::atof(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "map_probe: no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }

  double mapped = -1;
  while (mapped < 0 && msSince(start) < 20000) {
    if (!XPending(display)) {
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.event == root) mapped = msSince(start);
  }
  XCloseDisplay(display);
  if (mapped < 0) {
    std::fprintf(stderr, "map_probe: %s never mapped a window\n", argv[2]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 1;
  }

  std::this_thread::sleep_until(start + std::chrono::seconds(2));
  double cpu2s = 0;
  long switches2s = 0;
  usage(pid, cpu2s, switches2s);
  const long rss = residentKb(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(idle));
  double cpuEnd = 0;
  long switchesEnd = 0;
  usage(pid, cpuEnd, switchesEnd);

  std::printf("mapped_ms %.2f\ncpu2s_ms %.2f\nrss_kb %ld\nidle_cpu_ms %.2f\nwakeups_per_s %.1f\n",
              mapped, cpu2s, rss, cpuEnd - cpu2s,
              idle > 0 ? (switchesEnd - switches2s) / idle : 0.0);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return 0;
}
