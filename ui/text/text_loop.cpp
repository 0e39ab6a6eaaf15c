// The terminal's game: the kept game around it, and the loop that reads a
// line, presses what it names and lists the choices, until the game is left.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>

#include "app/game.h"
#include "castle/castle_map.h"
#include "formats/scores.h"
#include "os/safe_write.h"
#include "os/xdg_dirs.h"
#include "session/kept_session.h"
#include "session/played_game.h"
#include "session/score_record.h"
#include "stores/file_store.h"
#include "ui/text/text_input.h"
#include "ui/text/text_options.h"
#include "ui/text/text_platform.h"

namespace mordavel {

namespace {

// While an opener runs or a keep is on its way, how often the wait for
// input looks at them.
constexpr int kCheckMs = 100;

// What the last move told, for a game that goes on: a terminal cannot show
// the old story again, and all of it would flood a screen reader. It is the
// story since the prompt before the last one, its last paragraphs at most
// kRecap bytes (a restart's introduction is long).
std::string lastMoveOf(const std::string& story) {
  constexpr std::size_t kRecap = 1500;
  static const std::string kPrompt = "WHAT DO YOU WANT TO DO? ";
  const std::size_t last = story.rfind(kPrompt);
  std::size_t from = 0;
  if (last != std::string::npos && last > 0) {
    const std::size_t before = story.rfind(kPrompt, last - 1);
    if (before != std::string::npos) from = before + kPrompt.size();
  }
  if (story.size() - from > kRecap) {
    const std::size_t paragraph = story.find("\n\n", story.size() - kRecap);
    from = paragraph == std::string::npos ? story.size() - kRecap : paragraph + 2;
  }
  return story.substr(from);
}

int listScores() {
  FileStore files(stateFolder(), dataFolder(), configFolder());
  const ScoreRecord::Read record = ScoreRecord(files).read();
  if (!record.problem.empty()) {
    std::cerr << "mordavel-text: the score record cannot be read: " << record.problem << "\n";
    return 1;
  }
  std::cout << recordTable(record.lines) << std::flush;
  return std::cout ? 0 : 1;
}

// The terminal at the start, and whenever the session has news.
class TextScreen : public PlayedGame::Screen {
 public:
  explicit TextScreen(TextPlatform& platform) : platform_(platform) {}

  void moveWithTheClock(SteppedClock* clock) override { platform_.moveWithTheClock(clock); }
  void showKeptStory(const std::string& story, std::uint64_t) override {
    platform_.appendStory(lastMoveOf(story));
  }
  void owedTick() override { platform_.tick(); }
  // A line each. A game that goes on says so last, with how to start
  // another; an ended game shows its end first, then its place.
  void tell(const KeptSession::News& news) override {
    const bool goesOnFirst = !news.offersNewGame;
    if (goesOnFirst && !news.goesOn.empty()) platform_.say(news.goesOn);
    for (const std::string& notice : news.notices) platform_.say(notice);
    if (news.place) platform_.say(*news.place);
    if (!goesOnFirst) platform_.say(news.goesOn);
  }

 private:
  TextPlatform& platform_;
};

// Reads a line at a time and does what it says, until the game is left.
class TextLoop {
 public:
  TextLoop(PlayedGame& played, TextScreen& screen, TextPlatform& platform, SignalGuard& signals)
      : played_(played),
        screen_(screen),
        platform_(platform),
        input_(STDIN_FILENO, signals.waitMask()),
        offerNewGame_(played.resumed() && !played.session().keptEnded()) {}

  // The exit status so far: 128 + the signal that ended it, or 0.
  int run();

 private:
  void tellNews() { screen_.tell(played_.session().takeNews()); }
  void obey(const std::string& line, bool cutShort);

  PlayedGame& played_;
  TextScreen& screen_;
  TextPlatform& platform_;
  LineReader input_;
  bool offerNewGame_;
};

int TextLoop::run() {
  // A terminal echoes what is typed, and its Enter ends the line.
  const bool echoed = isatty(STDIN_FILENO) == 1;
  std::string line;
  bool cutShort = false;
  while (!platform_.ended() && platform_.outputError() == 0) {
    platform_.flush();
    const bool waiting = platform_.openerBusy() || played_.session().writing();
    const LineReader::Got got = input_.next(line, cutShort, waiting ? kCheckMs : -1);
    if (got == LineReader::Got::Quiet) {
      // Nothing typed: an opener may have ended meanwhile, or a keep that
      // failed has something to tell. (No tick: the dice depend only on
      // what is typed.)
      platform_.tellOpenerFailures();
      tellNews();
      continue;
    }
    if (got == LineReader::Got::Signal) return 128 + SignalGuard::caught();
    if (got == LineReader::Got::End) {
      platform_.close();
      break;
    }
    platform_.recordInput(line, cutShort, echoed);
    obey(line, cutShort);
  }
  return 0;
}

void TextLoop::obey(const std::string& line, bool cutShort) {
  // n, read as a choice would be, while the game that went on is untouched.
  if (offerNewGame_ && !cutShort &&
      readCommand(line, {{'n', widget::None, ""}}).kind == TextCommand::Kind::Press) {
    offerNewGame_ = false;
    played_.startAnother(screen_);
    platform_.listChoices(true);
    return;
  }
  const TextCommand command = cutShort ? TextCommand{} : readCommand(line, platform_.choices());
  switch (command.kind) {
    case TextCommand::Kind::List:
      platform_.listAllChoices();
      break;
    case TextCommand::Kind::Map: {
      // Told outside the story, as the choices are: the kept story never
      // holds it.
      std::string map = "Map:";
      for (const std::string& mapLine : mapLines(castleMap(played_.game()))) map += "\n" + mapLine;
      platform_.say(map);
      break;
    }
    case TextCommand::Kind::Quit:
      platform_.close();
      break;
    case TextCommand::Kind::Press:
      offerNewGame_ = false;
      platform_.press(command.id);
      platform_.tick();
      tellNews();
      platform_.listChoices();
      break;
    case TextCommand::Kind::Refuse:
      platform_.refuseLine();
      break;
  }
}

// Whatever ended the game, it is kept before the program ends; a keep
// that failed is told, and in the exit status, as is output that failed.
int finishInTerminal(KeptSession& session, TextPlatform& platform, const TextOptions& options,
                     const std::string& transcript, int status) {
  SignalGuard::forget();
  platform.flush();
  // A game that could not be kept says so in its status, whatever ended it.
  if (!session.finish()) status = 3;
  for (const std::string& notice : session.takeNotices())
    std::cerr << "mordavel-text: " << notice << "\n";
  if (platform.outputError() != 0) {
    std::cerr << "mordavel-text: cannot write to standard output: "
              << std::strerror(platform.outputError()) << "\n";
    status = 1;
  }
  if (!options.transcript.empty()) {
    std::string error;
    if (!writeTranscriptFile(options.transcript, transcript, error)) {
      std::cerr << "mordavel-text: the transcript was not written to " << options.transcript << ": "
                << error << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace

int playInTerminal(const TextOptions& options) {
  if (options.scores) return listScores();
  SignalGuard signals;
  std::string transcript;
  TextPlatform platform(STDOUT_FILENO, options.transcript.empty() ? nullptr : &transcript, nullptr);
  FileStore files(stateFolder(), dataFolder(), configFolder());
  KeptSession session(platform, files);
  Chance wallClock;
  PlayedGame played(session, wallClock);
  TextScreen screen(platform);
  played.start(screen, {options.newGame || options.seed.has_value(), options.seed, "n"});
  platform.listChoices();
  const int status = TextLoop(played, screen, platform, signals).run();
  return finishInTerminal(session, platform, options, transcript, status);
}

}  // namespace mordavel
