/*
 * Turns terminal input into game commands, and lets Ctrl+C, a kill or a hangup end play only while
 * input is awaited. SignalGuard gives SIGINT, SIGTERM and SIGHUP a handler that records the
 * signal, blocks them, and builds a wait mask without them. LineReader keeps a reference to that
 * mask, so the guard must outlive the reader. next hands the mask to ppoll through fill, checks
 * the recorded signal before each line, and cuts overlong lines through take. readCommand then
 * reads a finished line against the listed choices.
 */
#include "ui/text/text_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "ui/fixed_keys.h"

namespace mordavel {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};
// Zero means no ending signal yet. Only onSignal and takeHeldSignal set it, and forget clears it.
volatile sig_atomic_t caughtSignal = 0;
void onSignal(int number) { caughtSignal = number; }

// Takes an ending signal that came while it was held back. ppoll prefers
// ready input to a signal, and a signal that came first must not lose to
// the input (or its end) that followed it.
bool takeHeldSignal() {
  sigset_t held;
  if (sigpending(&held) != 0) return false;
  for (int s : kEnding) {
    if (!sigismember(&held, s)) continue;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, s);
    const timespec now{};
    // A zero timeout takes the pending signal without waiting, so it is not delivered a second
    // time once the old mask comes back.
    sigtimedwait(&one, nullptr, &now);
    caughtSignal = s;
    return true;
  }
  return false;
}

}  // namespace

// For example, " Q\r" trims to "Q" and lowers to 'q', giving Quit. "12" gives Refuse, and an empty
// line gives List.
TextCommand readCommand(const std::string& line, const std::vector<TextChoice>& choices) {
  std::size_t first = 0, last = line.size();
  while (first < last && isBlank(line[first])) ++first;
  while (last > first && isBlank(line[last - 1])) --last;
  const std::string word = line.substr(first, last - first);
  if (word.empty() || word == "?") return {TextCommand::Kind::List};
  if (word.size() != 1) return {};
  const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  // q and the map key are tested before the choices, so a choice with either key can never be
  // pressed.
  if (key == 'q') return {TextCommand::Kind::Quit};
  if (key == kMapKey) return {TextCommand::Kind::Map};
  for (const TextChoice& choice : choices)
    if (choice.key == key) return {TextCommand::Kind::Press, choice.id};
  return {};
}

SignalGuard::SignalGuard() {
  sigset_t ending;
  sigemptyset(&ending);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < 3; ++i) {
    // Saved so the destructor can put back whatever the caller had.
    sigaction(kEnding[i], nullptr, &before_[i]);
    // A signal the caller ignores (nohup) stays ignored.
    if (before_[i].sa_handler == SIG_IGN) continue;
    sigaddset(&ending, kEnding[i]);
    sigaction(kEnding[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of ending the process,
  // and send records that errno.
  sigaction(SIGPIPE, &ignore, &pipeBefore_);
  sigprocmask(SIG_BLOCK, &ending, &maskBefore_);
  // The caller's mask minus the handled signals. While ppoll waits, exactly these signals can
  // arrive.
  waitMask_ = maskBefore_;
  for (int s : kEnding)
    if (sigismember(&ending, s)) sigdelset(&waitMask_, s);
}

SignalGuard::~SignalGuard() {
  // The mask comes back before the handlers do, so a signal still pending is delivered to onSignal
  // and not to the caller's handler.
  sigprocmask(SIG_SETMASK, &maskBefore_, nullptr);
  for (std::size_t i = 0; i < 3; ++i) sigaction(kEnding[i], &before_[i], nullptr);
  sigaction(SIGPIPE, &pipeBefore_, nullptr);
}

int SignalGuard::caught() { return caughtSignal; }
void SignalGuard::forget() { caughtSignal = 0; }

// The order of checks is signal, then a complete line, then the overflow cut, then end of input,
// and only then a read.
LineReader::Got LineReader::next(std::string& line, bool& cutShort, int waitMs) {
  for (;;) {
    if (caughtSignal != 0 || takeHeldSignal()) return Got::Signal;
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      take(newline, line, cutShort);
      pending_.erase(0, newline + 1);
      return Got::Line;
    }
    // With 300 bytes and no newline, head_ keeps the first 256 and later bytes are dropped. When
    // the newline comes, take returns head_ marked as cut.
    if (pending_.size() > kLongestLine) {
      if (!skipping_) head_ = pending_.substr(0, kLongestLine);
      skipping_ = true;
      pending_.clear();
    }
    if (ended_) {
      // Input that ends inside an overlong line still yields that line's head, marked as cut.
      if (pending_.empty() && !skipping_) return Got::End;
      take(pending_.size(), line, cutShort);
      pending_.clear();
      return Got::Line;
    }
    switch (fill(waitMs)) {
      case Filled::Signal: return Got::Signal;
      case Filled::Quiet: return Got::Quiet;
      case Filled::Read: break;
    }
  }
}

void LineReader::take(std::size_t length, std::string& line, bool& cutShort) {
  cutShort = skipping_ || length > kLongestLine;
  line = skipping_ ? head_ : pending_.substr(0, std::min(length, kLongestLine));
  // A trailing '\r' is dropped only from an uncut line. A cut line may end anywhere.
  if (!cutShort && !line.empty() && line.back() == '\r') line.pop_back();
  skipping_ = false;
}

LineReader::Filled LineReader::fill(int waitMs) {
  pollfd waiting{fd_, POLLIN, 0};
  // For example, 1500 ms becomes 1 s and 500000000 ns.
  const timespec wait{waitMs / 1000, (waitMs % 1000) * 1000000L};
  const int ready = ppoll(&waiting, 1, waitMs < 0 ? nullptr : &wait, &waitMask_);
  if (ready < 0) {
    // EINTR without a recorded signal makes next loop and poll again. Any other failure counts as
    // the end of input.
    if (errno == EINTR) return caughtSignal == 0 ? Filled::Read : Filled::Signal;
    ended_ = true;
    return Filled::Read;
  }
  if (ready == 0) return Filled::Quiet;
  if (waiting.revents & POLLNVAL) {  // no input at all: a closed stdin
    ended_ = true;
    return Filled::Read;
  }
  char chunk[4096];
  const ssize_t n = read(fd_, chunk, sizeof chunk);
  // A read of 0 bytes is end of file. EINTR and EAGAIN leave the reader able to try again.
  if (n > 0)
    pending_.append(chunk, static_cast<std::size_t>(n));
  else if (n == 0 || (errno != EINTR && errno != EAGAIN))
    ended_ = true;
  return Filled::Read;
}

}  // namespace mordavel
