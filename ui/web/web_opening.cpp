// Writes a new game's first screen for the page, run when the site is built:
// the game itself is started and ticked once, as the page does, and what it
// shows (the story's opening, the action buttons, the fixed buttons'
// labels and which of them show, the picture) goes into index.html, so that
// a first visit shows it before the game's code has arrived
// (web_inline.cmake) and the text can never differ from the game's. The
// opening must not hang on the dice: it is played with two seeds and the
// build fails if they differ.
//   web_opening OPENING.cmake
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "app/chance.h"
#include "app/game.h"
#include "ui/platform.h"
#include "ui/window_mgr.h"

namespace {

using namespace mordavel;

// The first screen, as a front end is asked to show it.
class FirstScreen : public Platform {
 public:
  void listen(EventHandler handler) override { handler_ = std::move(handler); }
  void openWindow(const std::string& title, const std::string& visitLabel) override {
    this->title = title;
    this->visitLabel = visitLabel;
    for (WidgetId id : kFixedButtons) shown[id] = id != widget::RestartGameBtn;
  }
  void endProgram() override {}
  void appendStory(const std::string& text) override { story += text; }
  void setStory(const std::string& text) override { story = text; }
  bool showPicture(const std::string& path) override {
    picture = path;
    return true;
  }
  void addActionButton(WidgetId id, int row, const std::string& label) override {
    actions[id] = {row, label};
  }
  void removeActionButton(WidgetId id) override { actions.erase(id); }
  void setVisible(WidgetId id, bool visible) override { shown[id] = visible; }
  void openWebAddress(const std::string&) override {}
  void openDocument(const std::string&) override {}
  void tick() {
    if (handler_) handler_(Event{Event::Kind::Tick});
  }

  bool operator==(const FirstScreen& o) const {
    return title == o.title && visitLabel == o.visitLabel && story == o.story &&
           picture == o.picture && actions == o.actions && shown == o.shown;
  }

  std::string title, visitLabel, story, picture;
  std::map<WidgetId, std::pair<int, std::string>> actions;
  std::map<WidgetId, bool> shown;

 private:
  EventHandler handler_;
};

// A new game's start, as the page plays it: the game begins and, before
// the first press, ticks once.
FirstScreen opening(std::uint32_t seed) {
  FirstScreen screen;
  SteppedClock clock(seed);
  Game game(screen, clock);
  game.app.Init();
  clock.tick();
  screen.tick();
  return screen;
}

std::string html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The story's text, with a space at a line's end written as a character
// reference: the page's source has no trailing whitespace.
std::string storyHtml(const std::string& text) {
  std::string out = html(text);
  for (std::size_t at = out.find(" \n"); at != std::string::npos; at = out.find(" \n", at))
    out.replace(at, 1, "&#32;");
  return out;
}

// A button's label, which breaks only between the parts of a web address
// (as web_view.js lays it out).
std::string label(const std::string& text) {
  std::string out;
  for (char c : html(text)) {
    out += c;
    if (c == '.') out += "<wbr>";
  }
  return out;
}

// A quoted CMake argument.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"' || c == '$') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The story as the page's script lays it out (web_view.js): the finished
// lines in a part, the unfinished last one in the story's last line.
std::string cmakeOf(const FirstScreen& s) {
  const std::size_t cut = s.story.rfind('\n') + 1;  // 0 when there is no line's end
  std::string story;
  if (cut > 0)
    story = "<div class=\"part\"><div>" + storyHtml(s.story.substr(0, cut)) + "</div></div>";
  story += "<div class=\"line\">" + storyHtml(s.story.substr(cut)) + "</div>";
  std::string actions;
  int rows = 0;
  for (const auto& [id, button] : s.actions) {
    actions += "\n      <button type=\"button\" data-id=\"" + std::to_string(id) +
               "\" data-row=\"" + std::to_string(button.first) + "\">" + html(button.second) +
               "</button>";
    rows = std::max(rows, button.first + 1);
  }
  std::string out = "set(OPENING_STORY " + quoted(story) + ")\nset(OPENING_ACTIONS " +
                    quoted(actions) + ")\nset(OPENING_ROWS " + std::to_string(rows) +
                    ")\nset(OPENING_PICTURE " + quoted(s.picture) + ")\nset(OPENING_FIXED";
  for (const auto& [id, visible] : s.shown) out += " " + std::to_string(id);
  out += ")\n";
  for (const auto& [id, visible] : s.shown) {
    const char* fixed = widget::fixedLabel(id);
    out += "set(OPENING_LABEL_" + std::to_string(id) + " " +
           quoted(label(fixed ? fixed : s.visitLabel)) + ")\nset(OPENING_SHOWN_" +
           std::to_string(id) + " " + (visible ? "ON" : "OFF") + ")\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: web_opening OPENING.cmake\n", stderr);
    return 2;
  }
  const FirstScreen screen = opening(1);
  if (!(opening(2654435769u) == screen)) {
    std::fputs("web_opening: a new game's first screen depends on its dice\n", stderr);
    return 1;
  }
  const std::string text = cmakeOf(screen);
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!file || std::fclose(file) != 0 || !written) {
    std::perror("web_opening");
    return 1;
  }
  return 0;
}
