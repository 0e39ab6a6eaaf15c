// The game in the window: the platform, the source of chance and the Game
// itself, which every new game builds afresh; the kept game around it, the
// window's settings, and the ending signals.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/chance.h"
#include "app/game.h"
#include "formats/settings.h"
#include "session/kept_session.h"
#include "session/kept_settings.h"
#include "session/played_game.h"
#include "stores/file_store.h"
#include "ui/fltk/fltk_platform.h"

namespace mordavel {

class FltkGame : private PlayedGame::Screen {
 public:
  // Ctrl+N in the window starts a new game here.
  explicit FltkGame(Chance& chance);
  // Keeps the game and the settings before it goes.
  ~FltkGame() override;
  FltkGame(const FltkGame&) = delete;
  FltkGame& operator=(const FltkGame&) = delete;

  // Opens the window with the kept settings and the first game: the kept
  // game goes on, with a notice that offers a new one instead, or (with
  // freshGame or a seed, or nothing kept) a new game starts. With a seed
  // (--seed) the game's dice run on a clock that starts there.
  void start(bool freshGame, std::optional<std::uint32_t> seed = std::nullopt);
  // Starts a game exactly as a fresh start shows it: clears the window
  // (story, buttons, notice) and builds every manager anew; the game under
  // way becomes the kept backup. Not from inside the game's own event.
  void newGame();

  // Keeps the game and the settings once the window has closed. Returns
  // the exit status: 3 when the game could not be kept (said on stderr).
  int finish();

  FltkPlatform& platform() { return platform_; }

 private:
  // The window at the start (PlayedGame::Screen).
  void moveWithTheClock(SteppedClock* clock) override { platform_.moveWithTheClock(clock); }
  void showKeptStory(const std::string& story, std::uint64_t at) override;
  void owedTick() override { platform_.oweTick(true); }
  // What the session has to tell, in one notice.
  void tell(const KeptSession::News& news) override;

  void showScores();
  void settingsChanged();
  static void onSettingsQuiet(void* self);
  void keepSettings();
  static void onSignal(int fd, void* self);

  FltkPlatform platform_;
  // Whether a write of the settings has failed (on the writer's thread):
  // said once, the next one would fail alike.
  std::atomic<bool> settingsFailureTold_{false};
  FileStore store_;
  KeptSession session_;
  KeptSettings settingsFile_;
  WindowSettings keptSettings_;  // as the file holds them (or the usual ones)
  PlayedGame played_;  // goes before the platform it draws on
  int signalPipe_[2] = {-1, -1};
  bool toldGameOver_ = false;  // the notice shows a game over's place
};

}  // namespace mordavel
