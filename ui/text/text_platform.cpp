#include "ui/text/text_platform.h"

#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "docs/instructions.h"
#include "os/data_files.h"
#include "ui/fixed_keys.h"
#include "ui/text/text_input.h"
#include "ui/text/text_options.h"

namespace mordavel {

namespace {

namespace fs = std::filesystem;

// How the short line of fixed buttons names each of them.
const char* shortWord(WidgetId fixedButton) {
  switch (fixedButton) {
    case widget::InventoryBtn: return "inventory";
    case widget::ConsumeBtn: return "consume";
    case widget::StatsBtn: return "stats";
    case widget::RestartGameBtn: return "restart";
    case widget::InstructionBtn: return "instructions";
    case widget::VisitURLBtn: return "web site";
    default: return nullptr;
  }
}

// The instructions as a terminal may show them: no more than this much of
// a file in the working folder.
constexpr std::size_t kLongestInstructions = 1 << 20;

// Text as a terminal may show it: whatever a file held (a kept story, the
// instructions in the working folder), no control character reaches the
// terminal to retitle it, clear it or fill the clipboard; each shows as ?.
// Newlines and tabs stay.
std::string plainText(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool control = (c < 0x20 && c != '\n' && c != '\t') || c == 0x7f;
    // U+0080..U+009F, the controls UTF-8 writes as C2 80..C2 9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
    if (c1) ++i;
    plain += control || c1 ? '?' : text[i];
  }
  return plain;
}

bool readText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.resize(kLongestInstructions);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

// The pagers to try, as they are run: $PAGER split at spaces (no shell
// reads it), then less, then more.
std::vector<std::vector<std::string>> pagers() {
  std::vector<std::vector<std::string>> out;
  if (const char* pager = std::getenv("PAGER"); pager && *pager) {
    std::istringstream words(pager);
    std::vector<std::string> argv;
    for (std::string word; words >> word;) argv.push_back(word);
    if (!argv.empty()) out.push_back(argv);
  }
  out.push_back({"less"});
  out.push_back({"more"});
  return out;
}

// Shows text through the first pager that starts, reading it from a file
// in memory, and waits for it; false when none starts.
bool page(const std::string& text) {
  const int in = memfd_create("mordavel-instructions", MFD_CLOEXEC);
  if (in < 0) return false;
  if (::write(in, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      lseek(in, 0, SEEK_SET) != 0) {
    close(in);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  // The pager gets the signals as a program started from a shell would.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, ending;
  sigemptyset(&none);
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&ending, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &ending);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  for (const std::vector<std::string>& pager : pagers()) {
    std::vector<char*> argv;
    for (const std::string& word : pager) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0) break;
    pid = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(in);
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

bool haveDesktop() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

TextPlatform::TextPlatform(int out, std::string* transcript, SteppedClock* clock)
    : out_(out), wrapped_(isatty(out) == 1), transcript_(transcript), clock_(clock) {}

void TextPlatform::openWindow(const std::string&, const std::string& visitLabel) {
  // The title is the story's first line anyway. A new game's window has no
  // action buttons yet.
  visitLabel_ = visitLabel;
  actions_.clear();
  for (const FixedKey& fixed : kFixedKeys) visible_[fixed.id] = true;
  visible_[widget::RestartGameBtn] = false;
}

void TextPlatform::addActionButton(WidgetId id, int row, const std::string& label) {
  actions_[id] = {row, label};
}

void TextPlatform::tick() {
  if (clock_) clock_->tick();
  tellOpenerFailures();
  deliver(Event{Event::Kind::Tick});
}

void TextPlatform::deliver(const Event& event) {
  if (handler_) handler_(event);
}

std::vector<TextChoice> TextPlatform::choices() const {
  std::vector<std::pair<int, TextChoice>> byRow;
  for (const auto& [id, button] : actions_) byRow.push_back({button.first, {0, id, button.second}});
  std::stable_sort(byRow.begin(), byRow.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (byRow.size() > 8) byRow.resize(8);
  std::map<std::string, int> uses, told;
  for (const auto& [row, choice] : byRow) ++uses[choice.label];
  std::vector<TextChoice> out;
  for (auto& [row, choice] : byRow) {
    // Two monsters of a kind bring two "Fight the ..." buttons: a listener
    // hears which is which.
    if (uses[choice.label] > 1) choice.label += " (" + std::to_string(++told[choice.label]) + ")";
    choice.key = static_cast<char>('1' + out.size());
    out.push_back(std::move(choice));
  }
  for (const FixedKey& fixed : kFixedKeys) {
    const auto shown = visible_.find(fixed.id);
    if (shown == visible_.end() || !shown->second) continue;
    const char* label = widget::fixedLabel(fixed.id);
    out.push_back({fixed.letter, fixed.id, label ? label : visitLabel_});
  }
  return out;
}

void TextPlatform::listChoices(bool evenIfUnchanged) {
  // The fixed buttons seldom change, and a screen reader reads every line:
  // they share one.
  std::string list = "Choices:\n", fixed;
  for (const TextChoice& choice : choices()) {
    if (const char* word = shortWord(choice.id))
      fixed += (fixed.empty() ? "" : ", ") + std::string(1, choice.key) + " " + word;
    else
      list += std::string(1, choice.key) + ": " + choice.label + "\n";
  }
  // The keys that are no buttons close it, so that every key is named.
  if (fixed.empty())
    list.pop_back();
  else
    list += fixed + ", m map, q quit";
  if (list == listed_ && !evenIfUnchanged) return;
  listed_ = list;
  writeLine(list);
}

void TextPlatform::listAllChoices() {
  std::string list = "Choices:";
  for (const TextChoice& choice : choices())
    list += "\n" + std::string(1, choice.key) + ": " + choice.label;
  writeLine(list);
}

void TextPlatform::refuseLine() {
  // Said as a screen reader reads it well: "Type 1 to 3, i, c, s, h or v".
  std::vector<std::string> keys;
  int actions = 0;
  for (const TextChoice& choice : choices()) {
    if (choice.key >= '1' && choice.key <= '8')
      ++actions;
    else
      keys.push_back(std::string(1, choice.key));
  }
  if (actions > 0)
    keys.insert(keys.begin(), actions == 1 ? "1" : "1 to " + std::to_string(actions));
  std::string said;
  for (std::size_t i = 0; i < keys.size(); ++i)
    said += (i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ") + keys[i];
  writeLine("Type " + said + "; ? lists the choices, m shows the map, q quits.");
}

void TextPlatform::recordInput(const std::string& line, bool cutShort, bool echoed) {
  if (echoed) wrapper_.atLineStart();
  if (!transcript_) return;
  // The transcript stays plain text whatever was typed.
  std::string shown = line;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  *transcript_ += shown + (cutShort ? "...\n" : "\n");
}

void TextPlatform::openWebAddress(const std::string& address) {
  writeLine("Web site: " + address + openerNote(address));
}

void TextPlatform::openDocument(const std::string& name) {
  // A terminal gets the instructions as plain text, typeset from the PDF's
  // source into the program; a copy of the player's own in the working
  // folder comes first, as for the PDF. The PDF's place follows, for a
  // reader or a desktop.
  std::string text;
  const std::string own = fs::path(name).replace_extension(".txt").string();
  if (std::error_code ec; !fs::is_regular_file(own, ec) || !readText(own, text) || text.empty())
    text = std::string(instructionsText());
  // On a terminal a pager shows them a screen at a time, and the choices
  // are listed again after them; elsewhere they are printed.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  flush();
  if (wrapped_ && !text.empty() && page(plainText(text) + "\n")) {
    if (transcript_) *transcript_ += (atLineStart_ ? "" : "\n") + plainText(text) + "\n";
    atLineStart_ = true;
    wrapper_.atLineStart();
  } else if (!text.empty()) {
    writeLine(text);
  }
  if (wrapped_) listed_.clear();

  const FoundFile document = findDocument(name);
  if (!document.found)
    writeLine("Instructions: " + notFoundText(name, document));
  else
    writeLine("Instructions: " + document.path + openerNote(document.path));
}

void TextPlatform::tellOpenerFailures() {
  if (!opener_.busy()) return;
  for (const DesktopOpener::Failure& failed : opener_.reap())
    writeLine("The desktop could not open " + failed.argument + ": " + failed.reason() + ".");
}

std::string TextPlatform::openerNote(const std::string& argument) {
  // On a text console an opener may start a text browser that fights the
  // game for the terminal: only a desktop gets asked.
  if (!haveDesktop()) return "";
  if (opener_.open(argument)) return " (opening it on the desktop)";
  return " (no desktop opener found; xdg-utils provides one)";
}

void TextPlatform::writeLine(const std::string& line) {
  write((atLineStart_ ? "" : "\n") + line + "\n");
}

void TextPlatform::write(const std::string& given) {
  if (given.empty()) return;
  const std::string text = plainText(given);
  if (transcript_) *transcript_ += text;
  atLineStart_ = text.back() == '\n';
  if (!wrapped_) return send(text);
  // Asked each time: the terminal may have been resized.
  winsize size{};
  const std::size_t width = ioctl(out_, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  send(wrapper_.wrap(text, width));
}

void TextPlatform::flush() { send(wrapper_.flush()); }

void TextPlatform::send(const std::string& text) {
  if (outputError_ != 0) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(out_, text.data() + done, text.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno == EAGAIN) {
      pollfd ready{out_, POLLOUT, 0};
      poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      outputError_ = errno;
      return;
    }
  }
}

}  // namespace mordavel
