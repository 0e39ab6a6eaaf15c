// The game's platform on FLTK: the game window, the 100 Hz timer, the
// story written in one piece per event, and the desktop's opener.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "castle/castle_map.h"
#include "os/desktop_opener.h"
#include "formats/settings.h"
#include "ui/fltk/fltk_notice.h"
#include "ui/platform.h"

namespace mordavel {

class GameWindow;
class SteppedClock;

class FltkPlatform : public Platform {
 public:
  // Makes the story's font ready; the window opens with openWindow.
  FltkPlatform();
  ~FltkPlatform() override;
  FltkPlatform(const FltkPlatform&) = delete;
  FltkPlatform& operator=(const FltkPlatform&) = delete;

  void listen(EventHandler handler) override;
  void openWindow(const std::string& title, const std::string& visitLabel) override;
  void endProgram() override;

  void appendStory(const std::string& text) override;
  void setStory(const std::string& text) override;
  bool showPicture(const std::string& path) override;

  void addActionButton(WidgetId id, int row, const std::string& label) override;
  void removeActionButton(WidgetId id) override;
  void setVisible(WidgetId fixedButton, bool visible) override;

  void openWebAddress(const std::string& address) override;
  // Finds the document with findDocument; when it is missing, when no
  // opener can be started, or when the opener ends without having opened
  // it, shows the instructions' text in a notice of their own that says
  // why, and where the document is or was looked for.
  void openDocument(const std::string& name) override;

  // Where the whole story is, for the story area to bring back what it no
  // longer holds and for Ctrl+S; given before the window opens.
  // (Length bytes from at, as StoryView::Source.)
  using StorySource =
      std::function<std::optional<std::string>(std::uint64_t at, std::size_t length)>;
  void storyFrom(StorySource source) { storySource_ = std::move(source); }
  // The kept story's end, which begins the story at at, its end in view.
  // Only its last 64 KB or so are laid out at the start; the rest comes back
  // from the store as the player scrolls up, as older parts always do.
  void showKeptStory(const std::string& text, std::uint64_t at);

  // What Ctrl+N does once the player agrees: start a new game.
  void onNewGame(std::function<void()> start) { newGame_ = std::move(start); }
  // The clock that moves with the game from now on, if any (--seed): at
  // the tick a game begins with and at the tick after each press, as in
  // the terminal, which ticks only then.
  void moveWithTheClock(SteppedClock* clock) { clock_ = clock; }
  // Whether the game owes a tick before anything else happens to it: a new
  // game does; a kept one that goes on does when it was left between a
  // press and its tick.
  void oweTick(bool owed) { tickOwed_ = owed; }
  // What Ctrl+R does: show the record of finished games.
  void onShowScores(std::function<void()> show) { showScores_ = std::move(show); }
  // What the map shows: the game as it stands.
  void onMap(std::function<CastleMap()> map) { map_ = std::move(map); }
  // Draws the map again, when it shows, after the game has changed.
  void refreshMap();
  // Told when the player changes the text size or the window's size or place.
  void onSettingsChanged(std::function<void()> changed) { settingsChanged_ = std::move(changed); }

  // The settings the window opens with, given before it opens. A size and
  // place that do not fit the screen are left out (and said on stderr).
  void startWith(const WindowSettings& settings) { startWith_ = settings; }
  // A second copy (one that does not keep the game): its window opens a
  // little right of and below where the first one stands, on the screen,
  // so that the two can be told apart. Given before the window opens.
  void standApart() { apart_ = true; }
  // The settings as the window stands now.
  WindowSettings settings() const;

  // A notice over the picture, outside the story.
  void notify(const std::string& text, Notice::Action action = {});
  void closeNotice();
  // Ends the game as the window's close does (the ending signals).
  void close() { deliver(Event{Event::Kind::Close}); }
  // The window back to what a fresh start shows before its game; the
  // game's handler is dropped until the next game listens.
  void clearForNewGame();

 private:
  static void onTick(void* self);

  void deliver(const Event& event);
  void showInstructions(const std::string& why);
  // Gives the game the tick it is owed, if any, now.
  void giveOwedTick();
  // A press of a button as it stands once the tick owed has come: one that
  // tick took away can no longer be pressed.
  void press(WidgetId id);
  // What one event writes reaches the story area in one append, once the
  // event has been handled: one layout and one redraw per press.
  class StoryBatch;
  void flushStory();
  // Gives the window the kept size and place, when they fit the screen;
  // whether it did.
  bool placeAsKept();
  // Moves the window off the first copy's: from the kept place, or from
  // the middle of the screen, where a desktop puts a new window.
  void moveApart(bool fromKept);
  // Looks, without waiting, at how the openers started before have ended,
  // and tells those that failed.
  void tellOpenerFailures();

  EventHandler handler_;
  SteppedClock* clock_ = nullptr;
  // The game's first tick, or the one after the last press, has not come
  // yet: whatever comes first gets it first, so that the game sees a tick
  // between two presses however fast the keys.
  bool tickOwed_ = true;
  std::function<void()> newGame_, showScores_, settingsChanged_;
  StorySource storySource_;
  std::function<CastleMap()> map_;
  WindowSettings startWith_;
  bool apart_ = false;
  WindowSettings::Look look_ = WindowSettings::Look::Desktop;  // as chosen with Ctrl+D
  bool dark_ = false;                                          // the look it has
  // Where moveApart put the window, and the place to keep while it stands
  // there: the first copy's, not a step further at every second copy.
  std::optional<WindowSettings> apartAt_, apartKeeps_;
  bool ticking_ = false;
  std::unique_ptr<GameWindow> window_;  // owns every widget on it
  std::string pendingStory_;            // written during the event being handled
  int batching_ = 0;                    // events being handled (nested deliveries)
  DesktopOpener opener_;
  std::set<std::string> missingTold_;  // files found nowhere, told once each
};

// The exit status of a window that could not open for want of a display.
inline constexpr int kNoDisplayStatus = 4;

// Connects to the X display the window will open on. Empty when it did;
// otherwise the one line to tell the player why it did not.
std::string openDisplay();

}  // namespace mordavel
