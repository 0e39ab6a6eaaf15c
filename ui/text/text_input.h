// The terminal's input side: the signals that end a game (held back except
// while it waits for input), the bounded line reader, and reading a line
// as a command against the choices on screen.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ui/platform.h"

namespace mordavel {

// One choice as the terminal lists it.
struct TextChoice {
  char key;  // '1'..'8' for the action buttons, a letter for a fixed one
  WidgetId id;
  std::string label;
};

// What one line of input asks for.
struct TextCommand {
  enum class Kind { List, Map, Quit, Press, Refuse };
  Kind kind = Kind::Refuse;
  WidgetId id = widget::None;
};

// Reads a line (surrounding blanks ignored) against the choices on screen.
TextCommand readCommand(const std::string& line, const std::vector<TextChoice>& choices);

// Ctrl+C, a closed terminal or a kill end the game like the end of the
// input, so the transcript is still written. The signals are held back
// except while the game waits for input, where ppoll lets them in without
// a race; a vanished reader of the output shows as a failed write.
class SignalGuard {
 public:
  SignalGuard();
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  const sigset_t& waitMask() const { return waitMask_; }
  // The ending signal that came, or 0; forget() clears it.
  static int caught();
  static void forget();

 private:
  struct sigaction before_[3]{};
  struct sigaction pipeBefore_ {};
  sigset_t maskBefore_{}, waitMask_{};
};

// No choice needs more than a character or two; anything longer than this
// is refused whole, and never kept in memory beyond this much.
constexpr std::size_t kLongestLine = 256;

// Lines from a file descriptor, each bounded: an overlong line comes back
// cut to its first kLongestLine bytes and marked.
class LineReader {
 public:
  enum class Got { Line, End, Signal, Quiet };

  LineReader(int fd, const sigset_t& waitMask) : fd_(fd), waitMask_(waitMask) {}

  // With waitMs 0 or more, gives up with Quiet after waiting that long for
  // input in vain.
  Got next(std::string& line, bool& cutShort, int waitMs = -1);

 private:
  enum class Filled { Read, Signal, Quiet };
  void take(std::size_t length, std::string& line, bool& cutShort);
  // Reads what is there (or learns that the input has ended).
  Filled fill(int waitMs);

  int fd_;
  const sigset_t& waitMask_;
  std::string pending_, head_;
  bool skipping_ = false;  // inside an overlong line, until its newline
  bool ended_ = false;
};

}  // namespace mordavel
