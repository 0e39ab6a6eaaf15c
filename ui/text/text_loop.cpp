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

}  // namespace

int playInTerminal(const TextOptions& options) {
  if (options.scores) {
    FileStore files(stateFolder(), dataFolder(), configFolder());
    const ScoreRecord::Read record = ScoreRecord(files).read();
    if (!record.problem.empty()) {
      std::cerr << "mordavel-text: the score record cannot be read: " << record.problem << "\n";
      return 1;
    }
    std::cout << recordTable(record.lines) << std::flush;
    return std::cout ? 0 : 1;
  }

  SignalGuard signals;
  std::string transcript;
  // Every clock of a game is made before it starts: a seeded game's goes
  // on with it when it is kept.
  std::optional<SteppedClock> stepped;
  Chance wallClock;
  TextPlatform platform(STDOUT_FILENO, options.transcript.empty() ? nullptr : &transcript, nullptr);
  FileStore files(stateFolder(), dataFolder(), configFolder());
  KeptSession session(platform, files);
  session.open(options.newGame || options.seed.has_value());
  if (options.seed || session.keptSteppedClock())
    stepped.emplace(options.seed.value_or(wallClock.milliseconds()));
  Chance& chance = stepped ? static_cast<Chance&>(*stepped) : wallClock;
  platform.moveWithTheClock(stepped ? &*stepped : nullptr);

  std::optional<Game> game;
  game.emplace(session.platform(), chance);
  const bool resumed = session.resume(*game);
  const auto tellNotices = [&] {
    for (const std::string& notice : session.takeNotices()) platform.say(notice);
    if (const auto place = session.takeGameOver()) platform.say(*place);
  };
  if (resumed) {
    platform.appendStory(lastMoveOf(session.keptStory()));
    // A game left between a move and the tick after it gets that tick.
    if (session.tickOwed()) platform.tick();
    if (session.keptEnded()) {
      // Its end again, then its place: r restarts it.
      platform.say(session.goesOnNotice());
      tellNotices();
    } else {
      tellNotices();
      platform.say(session.goesOnNotice("n"));
    }
  } else {
    // What the player must know comes before the story.
    tellNotices();
    session.startNew(*game);
    // The window's timer ticks before the player can press anything, and
    // once at least between two presses.
    platform.tick();
    tellNotices();
  }
  platform.listChoices();
  bool offerNewGame = resumed && !session.keptEnded();

  int status = 0;
  LineReader input(STDIN_FILENO, signals.waitMask());
  // A terminal echoes what is typed, and its Enter ends the line.
  const bool echoed = isatty(STDIN_FILENO) == 1;
  std::string line;
  bool cutShort = false;
  while (!platform.ended() && platform.outputError() == 0) {
    platform.flush();
    const bool waiting = platform.openerBusy() || session.writing();
    const LineReader::Got got = input.next(line, cutShort, waiting ? kCheckMs : -1);
    if (got == LineReader::Got::Quiet) {
      // Nothing typed: an opener may have ended meanwhile, or a keep that
      // failed has something to tell. (No tick: the dice depend only on
      // what is typed.)
      platform.tellOpenerFailures();
      tellNotices();
      continue;
    }
    if (got == LineReader::Got::Signal) {
      status = 128 + SignalGuard::caught();
      break;
    }
    if (got == LineReader::Got::End) {
      platform.close();
      break;
    }
    platform.recordInput(line, cutShort, echoed);
    // n, read as a choice would be, while the game that went on is untouched.
    if (offerNewGame && !cutShort &&
        readCommand(line, {{'n', widget::None, ""}}).kind == TextCommand::Kind::Press) {
      offerNewGame = false;
      game.reset();
      game.emplace(session.platform(), chance);
      session.startNew(*game, true);
      platform.tick();
      tellNotices();
      platform.listChoices(true);
      continue;
    }
    const TextCommand command = cutShort ? TextCommand{} : readCommand(line, platform.choices());
    if (command.kind == TextCommand::Kind::Press) offerNewGame = false;
    switch (command.kind) {
      case TextCommand::Kind::List:
        platform.listAllChoices();
        break;
      case TextCommand::Kind::Map: {
        // Told outside the story, as the choices are: the kept story never
        // holds it.
        std::string map = "Map:";
        for (const std::string& mapLine : mapLines(castleMap(*game))) map += "\n" + mapLine;
        platform.say(map);
        break;
      }
      case TextCommand::Kind::Quit:
        platform.close();
        break;
      case TextCommand::Kind::Press:
        platform.press(command.id);
        platform.tick();
        tellNotices();
        platform.listChoices();
        break;
      case TextCommand::Kind::Refuse:
        platform.refuseLine();
        break;
    }
  }
  SignalGuard::forget();
  platform.flush();
  // Whatever ended the game, it is kept before the program ends; a keep
  // that failed is told, and in the exit status.
  if (!session.finish() && status == 0) status = 3;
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

}  // namespace mordavel
