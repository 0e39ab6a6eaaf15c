// Kept games good and bad: real snapshots of seeded games, and a table of
// snapshots that must each be refused. The tests, and the fuzzer's seeds,
// are made from them. No GoogleTest here, so the fuzzer can use it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/chance.h"
#include "app/game.h"
#include "keep/kept_game.h"
#include "ui/platform.h"

namespace mordavel::testing {

// A whole game as bytes, as the session keeps it: captureGame() with info,
// then encodeKept().
std::string keptBytes(const Game& game, const KeptInfo& info = {});

// A platform that keeps only what a player could press.
class QuietPlatform : public Platform {
 public:
  void listen(EventHandler handler) override { handler_ = std::move(handler); }
  void openWindow(const std::string&, const std::string&) override {}
  void endProgram() override {}
  void appendStory(const std::string&) override {}
  void setStory(const std::string&) override {}
  bool showPicture(const std::string&) override { return false; }
  void addActionButton(WidgetId id, int, const std::string&) override { buttons[id] = true; }
  void removeActionButton(WidgetId id) override { buttons.erase(id); }
  void setVisible(WidgetId w, bool visible) override { shown[w] = visible; }
  void openWebAddress(const std::string&) override {}
  void openDocument(const std::string&) override {}

  void send(Event::Kind kind, WidgetId source = widget::None) {
    if (handler_) handler_(Event{kind, source});
  }
  // What can be pressed: the action buttons, then the fixed ones shown.
  std::vector<WidgetId> pressable() const;

  std::map<WidgetId, bool> buttons;
  std::map<WidgetId, bool> shown;

 private:
  EventHandler handler_;
};

// A game on a quiet platform with seeded dice whose clock moves with the
// ticks, as --seed's.
struct QuietGame {
  explicit QuietGame(std::uint32_t seed);
  QuietPlatform platform;
  SteppedClock clock;
  std::unique_ptr<Game> game;
  // A tick, then a press on a button picked by `pick`.
  void step(std::uint32_t pick);
};

// The snapshot of a seeded game after `presses` presses at random.
std::string playedSnapshot(std::uint32_t seed, int presses);

// The game every bad kind below is made from: the sword taken in the castle
// entrance, "Go East" on screen.
std::string baseSnapshot();

struct BadKept {
  std::string name;
  std::string bytes;
  std::string reason;  // a part of the reason it must be refused with
};
std::vector<BadKept> badSnapshots();
// A kind is shown by its name.
inline void PrintTo(const BadKept& kind, std::ostream* out) { *out << kind.name; }

// The frame's checksum made right again after a change to the bytes, so a
// change reaches the payload's reading.
std::string resealed(std::string bytes);

}  // namespace mordavel::testing
