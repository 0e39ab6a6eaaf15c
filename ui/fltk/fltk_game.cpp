#include "ui/fltk/fltk_game.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "os/xdg_dirs.h"

namespace mordavel {

namespace {

// The settings are written once the player has stopped changing them.
constexpr double kSettingsQuietSeconds = 1.0;

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP};
int signalWriteEnd = -1;
void onEndingSignal(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t n = write(signalWriteEnd, &byte, 1);
}

}  // namespace

FltkGame::FltkGame(Chance& chance)
    : store_(stateFolder(), dataFolder(), configFolder()),
      session_(platform_, store_),
      settingsFile_(store_),
      played_(session_, chance) {
  platform_.onNewGame([this] { newGame(); });
  platform_.storyFrom(
      [this](std::uint64_t at, std::size_t length) { return session_.storyPart(at, length); });
  platform_.onShowScores([this] { showScores(); });
  platform_.onSettingsChanged([this] { settingsChanged(); });
  platform_.onMap([this] { return played_.started() ? castleMap(played_.game()) : CastleMap{}; });
  session_.afterEveryEvent([this] { tell(session_.takeNews()); });

  // Ctrl+C, a closed session or a kill end the game as the window's close
  // does, at the event loop's next turn, so that it is kept. A signal the
  // caller ignores stays ignored.
  if (pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
    signalWriteEnd = signalPipe_[1];
    Fl::add_fd(signalPipe_[0], FL_READ, onSignal, this);
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kEnding) {
      struct sigaction before {};
      if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
        sigaction(s, &action, nullptr);
    }
  }
}

FltkGame::~FltkGame() {
  finish();  // nothing left to keep or tell when main has done it
  Fl::remove_timeout(onSettingsQuiet, this);
  if (signalPipe_[0] >= 0) {
    Fl::remove_fd(signalPipe_[0]);
    for (int s : kEnding) {
      struct sigaction now {};
      if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == onEndingSignal)
        signal(s, SIG_DFL);
    }
    signalWriteEnd = -1;
    close(signalPipe_[0]);
    close(signalPipe_[1]);
  }
}

int FltkGame::finish() {
  keepSettings();
  const bool kept = session_.finish();
  for (const std::string& notice : session_.takeNotices())
    std::fprintf(stderr, "mordavel: %s\n", notice.c_str());
  return kept ? 0 : 3;
}

void FltkGame::start(bool freshGame, std::optional<std::uint32_t> seed) {
  std::string complaint;
  if (const auto kept = settingsFile_.read(complaint)) keptSettings_ = *kept;
  if (!complaint.empty()) std::fprintf(stderr, "mordavel: %s\n", complaint.c_str());
  platform_.startWith(keptSettings_);
  played_.open({freshGame || seed.has_value(), seed, ""});
  // A second copy's window stands apart from the first's.
  if (!session_.keeping()) platform_.standApart();
  played_.start(*this);
}

void FltkGame::showKeptStory(const std::string& story, std::uint64_t at) {
  // The story as it was, its end in view. It goes on after its last tick,
  // unless it was left owing one.
  platform_.showKeptStory(story, at);
  platform_.oweTick(false);
}

void FltkGame::newGame() {
  platform_.clearForNewGame();
  played_.startAnother(*this);
}

void FltkGame::tell(const KeptSession::News& news) {
  platform_.refreshMap();
  // A game over's place has had its time once the next game begins.
  if (toldGameOver_ && played_.started() && !played_.game().app.gameEnded) {
    platform_.closeNotice();
    toldGameOver_ = false;
  }
  const std::string text = news.text();
  if (text.empty()) return;
  platform_.notify(text, news.offersNewGame ? Notice::Action{"New Game", [this] { newGame(); }}
                                            : Notice::Action{});
  toldGameOver_ = news.place.has_value();
}

void FltkGame::showScores() { platform_.notify(session_.scoresNotice()); }

void FltkGame::settingsChanged() {
  Fl::remove_timeout(onSettingsQuiet, this);
  Fl::add_timeout(kSettingsQuietSeconds, onSettingsQuiet, this);
}

void FltkGame::onSettingsQuiet(void* self) { static_cast<FltkGame*>(self)->keepSettings(); }

void FltkGame::keepSettings() {
  const WindowSettings now = platform_.settings();
  if (now == keptSettings_) return;
  keptSettings_ = now;
  // Told nowhere but stderr: the game goes on as it is.
  session_.writeLater([this, file = settingsFile_, now] {
    std::string error;
    if (!file.write(now, error) && !settingsFailureTold_.exchange(true))
      std::fprintf(stderr, "mordavel: the window's settings were not kept: %s\n", error.c_str());
  });
}

void FltkGame::onSignal(int fd, void* self) {
  unsigned char drained[16];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  static_cast<FltkGame*>(self)->platform_.close();
}

}  // namespace mordavel
