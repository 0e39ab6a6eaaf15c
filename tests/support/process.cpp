/*
 * Runs a program as a child process for a test. Its stdin, stdout and stderr are joined to pipes,
 * or its stdout to a raw pseudo-terminal, and a reader thread collects its output. The reader
 * polls the output ends and a wake pipe, appends into result_ under mutex_ and notifies changed_.
 * ended() reaps the child without blocking; reaping wakes and joins the reader and then closes the
 * output ends, so once reaped_ is set result_ is whole. send, waitForOutput and finish each give
 * up after command.patience and report the output so far as a test failure.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The test's own environment, copied as the base of the child's.
extern char** environ;

namespace mordavel::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor is reset to -1, so closing twice does nothing; every descriptor field uses -1 for
// none.
void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The pointers point into strings, which must outlive the result; the final null ends the list as
// argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The test's environment, minus command.unset, with command.env laid over it, so a name in both
// lists ends up set. An entry without '=' is dropped, and the map sorts the result by name.
std::vector<std::string> environmentFor(const Command& command) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const std::string& name : command.unset) env.erase(name);
  for (const auto& [name, value] : command.env) env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// A pseudo-terminal of this width, raw so that it passes the bytes as they
// are. Returns false when there is none.
bool openTerminal(int columns, int& controller, int& terminal) {
  // O_CLOEXEC keeps both ends out of any program the test starts later; the child gets the
  // terminal only through the spawn's dup2.
  controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) return false;
  const char* name = ptsname(controller);
  terminal = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (terminal < 0) return false;
  termios raw{};
  if (tcgetattr(terminal, &raw) != 0) return false;
  cfmakeraw(&raw);
  // 24 rows, with the width the command asks for.
  const winsize size{24, static_cast<unsigned short>(columns), 0, 0};
  return tcsetattr(terminal, TCSANOW, &raw) == 0 && ioctl(terminal, TIOCSWINSZ, &size) == 0;
}

}  // namespace

std::string Finished::told() const {
  std::string how = "still running";
  // A signal takes priority over status; a status below 0 means nothing was reaped, so the process
  // is reported as still running.
  if (signal != 0)
    how = "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  else if (status >= 0)
    how = "exit status " + std::to_string(status);
  return how + (err.empty() ? "; nothing on stderr" : "; stderr:\n" + err);
}

Process::Process(const Command& command) : command_(command) {
  // Input for a program that has ended must not take the test down.
  signal(SIGPIPE, SIG_IGN);
  // -1 marks every end not yet open, so the closes below can run over all of them whatever step
  // failed.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int failed = 0;  // why it could not start, as an errno
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 ||
      pipe2(wake_, O_CLOEXEC) != 0) {
    failed = errno;
  } else if (command.terminalColumns > 0) {
    // With a terminal, the child's stdout is the terminal side and the test reads the controller,
    // while stderr stays a pipe.
    closeFd(out[0]);
    closeFd(out[1]);
    terminal_ = true;
    // ENOTTY stands in for the reason when the failed step left errno at 0.
    if (!openTerminal(command.terminalColumns, out[0], out[1])) failed = errno ? errno : ENOTTY;
  }
  if (command.args.empty()) failed = EINVAL;
  // spawn returns an error number itself and does not rely on errno.
  if (failed == 0) failed = spawn(in[0], out[1], err[1]);
  // The child's ends are closed in the test, so the read ends see end of file once the child and
  // whatever it started have closed theirs.
  for (int* childsEnd : {&in[0], &out[1], &err[1]}) closeFd(*childsEnd);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (failed != 0) {
    notStarted(std::strerror(failed));
    closeFd(in_);
    closeFd(out_);
    closeFd(err_);
    return;
  }
  // Non-blocking ends, so the reader's reads and send's writes return at once instead of hanging.
  for (int fd : {in_, out_, err_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // The child's stdin was closed by the spawn's file actions; closing in_ here leaves send's loop
  // with nothing to do.
  if (command.closedStdin) closeFd(in_);
  // Started last, once every descriptor it reads is set.
  reader_ = std::thread([this] { readOutput(); });
}

int Process::spawn(int in, int out, int err) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (command_.closedStdin)
    posix_spawn_file_actions_addclose(&files, STDIN_FILENO);
  else
    posix_spawn_file_actions_adddup2(&files, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, err, STDERR_FILENO);
  if (!command_.cwd.empty()) posix_spawn_file_actions_addchdir_np(&files, command_.cwd.c_str());
  // The child gets the signals as a shell would give them, not as the test
  // has them: only under a file size limit is SIGXFSZ left ignored, so that
  // a write past the limit fails with EFBIG instead of ending the program.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Only SIGPIPE is put back to its default, because the test ignores it and exec keeps ignored
  // signals ignored.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args = command_.args;
  std::vector<std::string> env = environmentFor(command_);
  // The limit and SIGXFSZ are set in the test's own process around the spawn, because the child
  // inherits both; both are restored right after.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  const bool limited = command_.fileSizeLimit >= 0;
  const auto xfsz = limited ? signal(SIGXFSZ, SIG_IGN) : SIG_DFL;
  if (limited) {
    rlimit limit = before;
    limit.rlim_cur = static_cast<rlim_t>(command_.fileSizeLimit);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // A name without '/' is searched for along PATH; any other name is used as a path.
  const auto start = args[0].find('/') == std::string::npos ? posix_spawnp : posix_spawn;
  // The temporary vectors that pointers() returns live until this full expression ends, so argv
  // and envp stay valid through the call.
  const int spawned = start(&pid_, args[0].c_str(), &files, &attributes, pointers(args).data(),
                            pointers(env).data());
  if (limited) {
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, xfsz);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  // -1 marks that there is no child.
  if (spawned != 0) pid_ = -1;
  return spawned;
}

// A child still running is killed and reaped, which also joins the reader and closes out_ and
// err_; the rest is closed here.
Process::~Process() {
  if (!ended()) killNow();
  closeFd(in_);
  closeFd(wake_[0]);
  closeFd(wake_[1]);
}

// As a shell tells a program it cannot start: status 127.
void Process::notStarted(const std::string& why) {
  // With reaped_ set, ended() and the destructor treat the process as over and never wait on a
  // child.
  reaped_ = true;
  result_.status = 127;
  result_.err = "cannot start " + name() + ": " + why + "\n";
  ADD_FAILURE() << result_.err;
}

std::string Process::name() const {
  std::string joined;
  for (const std::string& arg : command_.args) joined += (joined.empty() ? "" : " ") + arg;
  return joined;
}

void Process::readOutput() {
  const int fds[] = {out_, err_};
  // Pointers to members, so source i appends to result_.out or result_.err.
  std::string Finished::*const into[] = {&Finished::out, &Finished::err};
  bool done[] = {false, false};
  // Reads what source i has; false once it is at its end, or, unless
  // waitForTheEnd, has nothing more for now.
  const auto take = [&](int i, bool waitForTheEnd) {
    char chunk[65536];
    const ssize_t r = read(fds[i], chunk, sizeof chunk);
    // errno is saved right after the read, before locking the mutex.
    const int error = errno;
    std::lock_guard<std::mutex> lock(mutex_);
    // End of file or a real error ends a source; EAGAIN or EINTR ends it only while draining, when
    // nothing now means nothing more.
    if (r > 0)
      (result_.*into[i]).append(chunk, static_cast<std::size_t>(r));
    else if (r == 0 || (error != EAGAIN && error != EINTR) || !waitForTheEnd)
      done[i] = true;
    changed_.notify_all();
    return !done[i];
  };
  // poll has no timeout; the loop runs until both sources end or reaped() writes a byte to the
  // wake pipe.
  for (bool stopping = false; !stopping && !(done[0] && done[1]);) {
    pollfd p[] = {{done[0] ? -1 : fds[0], POLLIN, 0},  // poll passes over a negative fd
                  {done[1] ? -1 : fds[1], POLLIN, 0},
                  {wake_[0], POLLIN, 0}};
    // EINTR just goes round again; any other poll error ends the loop, and the drain below still
    // runs.
    if (poll(p, 3, -1) < 0 && errno != EINTR) break;
    stopping = p[2].revents != 0;
    for (int i = 0; i < 2; ++i)
      if (p[i].revents != 0) take(i, true);
  }
  // The program has ended, so what it wrote is in the pipes: take it, not
  // waiting for their ends, which a program it started may hold open. A
  // terminal passes the last output on only as it closes.
  const auto deadline = Clock::now() + command_.patience;
  // A pipe is read until it is empty. The terminal is read with waitForTheEnd set, waiting between
  // reads up to the patience deadline, because it hands over its last output only as it closes.
  for (int i = 0; i < 2; ++i) {
    const bool closes = terminal_ && i == 0;
    while (!done[i] && take(i, closes)) {
      pollfd p{fds[i], POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (closes && (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)) break;
    }
  }
}

void Process::killNow() {
  // SIGKILL cannot be caught, so the blocking waitpid after it returns.
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  reaped(status);
}

void Process::reaped(int waitStatus) {
  reaped_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    result_.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    // 128 plus the signal, as a shell reports it: a program killed by SIGKILL (9) gets status 137.
    result_.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + result_.signal;
  }
  const char stop = 0;
  // The byte ends the reader's poll; the join comes before out_ and err_ are closed, so the reader
  // never reads a closed descriptor.
  if (write(wake_[1], &stop, 1) != 1) ADD_FAILURE() << "cannot stop the reader of " << name();
  if (reader_.joinable()) reader_.join();
  closeFd(out_);
  closeFd(err_);
}

bool Process::ended() {
  if (reaped_) return true;
  int status = 0;
  // With WNOHANG it returns false at once while the child runs; reaped_ makes sure a child is
  // reaped only once.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  reaped(status);
  return true;
}

// A copy taken under the lock; while the child runs, its output may still grow after this.
Finished Process::sofar() {
  ended();
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

void Process::send(const std::string& text) {
  std::size_t sent = 0;
  const auto deadline = Clock::now() + command_.patience;
  // Ends once everything is sent or once in_ is closed; it polls 100 ms at a time, so the deadline
  // is checked between waits.
  while (sent < text.size() && in_ >= 0) {
    pollfd p{in_, POLLOUT, 0};
    if (poll(&p, 1, 100) > 0) {
      const ssize_t w = write(in_, text.data() + sent, text.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w);
      // With SIGPIPE ignored, writing to a child that closed its stdin fails with EPIPE, and send
      // returns without a failure.
      if (w < 0 && errno != EAGAIN && errno != EINTR) return;  // it stopped reading
    } else if (Clock::now() > deadline) {
      const Finished now = sofar();
      ADD_FAILURE() << name() << " took no input for " << command_.patience.count()
                    << " s; its output so far:\n"
                    << now.out << "\n"
                    << now.told();
      return;
    }
  }
}

void Process::closeInput() { closeFd(in_); }

::testing::AssertionResult Process::waitForOutput(const std::string& text, Stream stream) {
  const auto deadline = Clock::now() + command_.patience;
  for (;;) {
    // Checked before the output is read: once the child is reaped, the reader has been joined, so
    // a text still missing then will never come.
    const bool over = ended();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const std::string& said = stream == Stream::Out ? result_.out : result_.err;
      if (said.find(text) != std::string::npos) return ::testing::AssertionSuccess();
      if (!over && Clock::now() < deadline) {
        // Woken by the reader's notify, or every 10 ms to check the child and the deadline again.
        changed_.wait_for(lock, std::chrono::milliseconds(10));
        continue;
      }
    }
    const Finished now = sofar();
    return ::testing::AssertionFailure()
           << name() << (over ? " ended" : " still runs after " +
                                               std::to_string(command_.patience.count()) + " s")
           << " without writing \"" << text << "\" on "
           << (stream == Stream::Out ? "stdout" : "stderr") << "; its output:\n"
           << now.out << "\n"
           << now.told();
  }
}

Finished Process::finish() {
  // Closing stdin first lets a program that reads to the end of its input finish.
  closeInput();
  const auto deadline = Clock::now() + command_.patience;
  while (!ended()) {
    if (Clock::now() > deadline) {
      const Finished now = sofar();
      ADD_FAILURE() << name() << " did not end within " << command_.patience.count()
                    << " s; its output:\n"
                    << now.out << "\n"
                    << now.told();
      // After the kill the child is reaped, so the sofar() below reports status 137.
      killNow();
      break;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(10));
  }
  return sofar();
}

Finished Process::stop(int signal) {
  // Signals only a child not yet reaped, so a pid the system may have handed to another process is
  // never hit.
  if (!ended()) kill(pid_, signal);
  return finish();
}

Finished run(const Command& command, const std::string& input) {
  // Sends all of input and then finishes, which closes stdin and waits up to the patience.
  Process process(command);
  process.send(input);
  return process.finish();
}

std::map<std::string, std::string> homeEnvironment(const std::string& home) {
  // Every XDG base folder is put under home, so whatever the program writes there stays inside it.
  return {{"HOME", home},
          {"XDG_STATE_HOME", home + "/.local/state"},
          {"XDG_CONFIG_HOME", home + "/.config"},
          {"XDG_DATA_HOME", home + "/.local/share"},
          {"XDG_CACHE_HOME", home + "/.cache"}};
}

}  // namespace mordavel::testing
