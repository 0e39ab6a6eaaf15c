// The game's platform on FLTK: the game window, the 100 Hz timer, the
// story written in one piece per event, and the desktop's opener.
#pragma once

#include <functional>
#include <memory>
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
  // Finds the document with locateDocument; tells the player in a notice
  // when it is missing, when no opener can be started, or when the opener
  // ends without having opened it.
  void openDocument(const std::string& name) override;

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
  // Gives the game the tick it is owed, if any, now.
  void settle();
  // A press of a button as it stands once the tick owed has come: one that
  // tick took away can no longer be pressed.
  void press(WidgetId id);
  // What one event writes reaches the story area in one append, once the
  // event has been handled: one layout and one redraw per press.
  class StoryBatch;
  void flushStory();
  // Gives the window the kept size and place, when they fit the screen.
  void placeAsKept();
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
  std::function<CastleMap()> map_;
  WindowSettings startWith_;
  bool ticking_ = false;
  std::unique_ptr<GameWindow> window_;  // owns every widget on it
  std::string pendingStory_;            // written during the event being handled
  int batching_ = 0;                    // events being handled (nested deliveries)
  DesktopOpener opener_;
};

}  // namespace mordavel
