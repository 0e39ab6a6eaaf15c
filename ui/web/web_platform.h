// The game in a web page: the core runs as WebAssembly and this platform
// hands what it shows to the page's script (web_view.js), once per event.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "app/chance.h"
#include "ui/platform.h"

namespace mordavel {

class Game;

// The browser's wall clock, so that two visits start different games.
class PageClock : public Chance {
 public:
  std::uint32_t milliseconds() override;
};

class WebPlatform : public Platform {
 public:
  // A clock that moves with the ticks (the page's ?seed=, or a kept game's).
  void moveWithTheClock(SteppedClock* clock) { clock_ = clock; }

  void listen(EventHandler handler) override { handler_ = std::move(handler); }
  void openWindow(const std::string& title, const std::string& visitLabel) override;
  // A page is closed by its reader, never by the game.
  void endProgram() override {}

  void appendStory(const std::string& text) override { pending_ += text; }
  // The page's story only grows: a story begun afresh follows what was
  // there (as platform.h allows).
  void setStory(const std::string& text) override { pending_ += text; }
  // The browser decodes the picture later; a picture that fails to load
  // leaves the panel as it was.
  bool showPicture(const std::string& path) override;

  void addActionButton(WidgetId id, int row, const std::string& label) override;
  void removeActionButton(WidgetId id) override;
  void setVisible(WidgetId fixedButton, bool visible) override;

  void openWebAddress(const std::string& address) override;
  void openDocument(const std::string& name) override;

  // The events the page sends: a tick of the timer, a press of a button.
  void tick();
  void press(WidgetId id);
  // Hands the page what changed outside an event (a resumed game).
  void show() { flush(false); }
  // A notice outside the story; with offerNewGame, a button for a new game.
  void notify(const std::string& text, bool offerNewGame = false);

 private:
  void deliver(const Event& event, bool pressed);
  // Hands the page what the event changed: new story text, the action
  // buttons, the fixed buttons shown.
  void flush(bool pressed);

  SteppedClock* clock_ = nullptr;
  EventHandler handler_;
  std::string pending_;
  std::map<WidgetId, std::pair<int, std::string>> actions_;  // row, label
  bool actionsChanged_ = false;
  std::map<WidgetId, bool> visible_;
  bool visibleChanged_ = false;
};

// Starts the game in the page, with the dice of the page's ?seed= when it
// has one; the game lives until the page is closed.
void playInPage();
// Opens the kept game, and says where the game will begin to read its kept
// story, in bytes, so that the page brings that part in from the storage
// first; -1 when it reads none. Asked before playInPage.
double keptStoryReadFrom();
// The game the page plays; nullptr before it starts.
const Game* gameInPage();

}  // namespace mordavel
