// The game in a terminal: the story goes to standard output exactly as the
// window's story area receives it (wrapped at words on a terminal), the
// choices are listed on lines of their own, and a typed line presses a
// button. For screen readers and scripts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/chance.h"
#include "os/desktop_opener.h"
#include "ui/platform.h"
#include "ui/text/text_input.h"
#include "ui/text/text_wrap.h"

namespace mordavel {

class TextPlatform : public Platform {
 public:
  // Writes to the file descriptor out, wrapped at words when it is a
  // terminal. When transcript is given, everything written and every line
  // read is kept there too, unwrapped. When clock is given it moves with the
  // ticks.
  explicit TextPlatform(int out, std::string* transcript = nullptr, SteppedClock* clock = nullptr);

  void listen(EventHandler handler) override { handler_ = std::move(handler); }
  void openWindow(const std::string& title, const std::string& visitLabel) override;
  void endProgram() override { ended_ = true; }

  void appendStory(const std::string& text) override { write(text); }
  // A terminal cannot take back what it printed: the new story follows
  // (as platform.h allows).
  void setStory(const std::string& text) override { write(text); }
  // No picture in a terminal.
  bool showPicture(const std::string&) override { return false; }

  void addActionButton(WidgetId id, int row, const std::string& label) override;
  void removeActionButton(WidgetId id) override { actions_.erase(id); }
  void setVisible(WidgetId fixedButton, bool visible) override { visible_[fixedButton] = visible; }

  void openWebAddress(const std::string& address) override;
  void openDocument(const std::string& name) override;

  // The events the window's timer, buttons and close box would send.
  void tick();
  void press(WidgetId id) { deliver(Event{Event::Kind::Press, id}); }
  void close() { deliver(Event{Event::Kind::Close}); }

  // The clock that moves with the timer from now on, if any.
  void moveWithTheClock(SteppedClock* clock) { clock_ = clock; }

  bool ended() const { return ended_; }
  // The errno of the first failed write to out, 0 while all went well.
  int outputError() const { return outputError_; }

  // The action buttons from the top, then the visible fixed buttons. Action
  // buttons with the same label are told apart by " (1)", " (2)"...
  std::vector<TextChoice> choices() const;
  // When the choices differ from those listed last, or always: the action
  // buttons one a line, the fixed buttons in one short line.
  void listChoices(bool evenIfUnchanged = false);
  // Every choice one a line, with the fixed buttons' whole labels.
  void listAllChoices();
  // Says in one line what a line may hold.
  void refuseLine();
  // A line of the front end's own, outside the story.
  void say(const std::string& line) { writeLine(line); }
  // Keeps a line read from the input in the transcript, as the terminal
  // showed it. echoed: the terminal showed it, so its cursor is at the
  // start of a line.
  void recordInput(const std::string& line, bool cutShort, bool echoed = false);
  // Writes what the wrapping holds back, before the game waits for input.
  void flush();
  // Says in one line each desktop opener that ended without opening what
  // it was given; never waits for one.
  void tellOpenerFailures();
  bool openerBusy() const { return opener_.busy(); }

 private:
  void deliver(const Event& event);
  void write(const std::string& text);
  // Puts bytes on out as they are.
  void send(const std::string& text);
  // A line of the front end's own, never run together with the story.
  void writeLine(const std::string& line);
  std::string openerNote(const std::string& argument);

  int out_;
  bool wrapped_;  // out is a terminal
  LineWrapper wrapper_;
  std::string* transcript_;
  SteppedClock* clock_;
  EventHandler handler_;
  bool ended_ = false;
  int outputError_ = 0;
  bool atLineStart_ = true;

  std::string visitLabel_;
  std::map<WidgetId, std::pair<int, std::string>> actions_;  // row, label
  std::map<WidgetId, bool> visible_;
  std::string listed_;  // the choices as last listed, in short
  DesktopOpener opener_;
};

}  // namespace mordavel
