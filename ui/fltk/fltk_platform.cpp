#include "ui/fltk/fltk_platform.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "app/chance.h"
#include "docs/instructions.h"
#include "os/data_files.h"
#include "ui/fltk/fltk_fonts.h"
#include "ui/fltk/fltk_game_window.h"
#include "ui/fltk/fltk_look.h"
#include "ui/fltk/fltk_picture_panel.h"
#include "ui/fltk/fltk_story_view.h"

namespace mordavel {

namespace {

constexpr double kTickSeconds = 0.01;  // the game's 100 Hz heartbeat

// Without an opener the player is told what to install; the story stays
// as the game left it.
constexpr const char* kInstallOpener =
    "No program to open it was found: install xdg-utils (sudo apt-get install xdg-utils).";

std::string documentIsHere(const std::string& path) { return "\n\nThe document is here:\n" + path; }


}  // namespace

namespace {

// FLTK reads its options once, from ~/.fltk, and writes them back there,
// making the folder, and its file chooser keeps a file of its own there;
// its chooser would also hand over to GTK's, which makes folders of its
// own and warns on the terminal. Both find their files from the home they
// see the first time: they see one that nothing can be made in (while the
// program is single-threaded still, so that nobody else sees the borrowed
// HOME), and the file chooser is FLTK's own.
void keepToolkitOutOfTheHome() {
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", "/dev/null", 1);
  Fl::option(Fl::OPTION_VISIBLE_FOCUS);
  delete new Fl_File_Chooser("/dev/null", nullptr, Fl_File_Chooser::CREATE, "");
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
}

}  // namespace

std::string openDisplay() {
  // FLTK would end the program with its own "Can't open display" when it
  // first needs one: asked here first, the player hears it in the game's
  // words, before anything kept is read.
  const char* name = std::getenv("DISPLAY");
  const std::string why = !name || !*name ? "DISPLAY is not set" : "";
  Display* display = why.empty() ? XOpenDisplay(nullptr) : nullptr;
  if (!display)
    return "mordavel: no X display to open the window on (" +
           (why.empty() ? "none answers on DISPLAY=" + std::string(name) : why) +
           "); mordavel-text plays the game in a terminal";
  fl_open_display(display);
  keepToolkitOutOfTheHome();
  return {};
}

FltkPlatform::FltkPlatform() { prepareStoryFont(); }

FltkPlatform::~FltkPlatform() {
  if (ticking_) Fl::remove_timeout(onTick, this);
  window_.reset();
}

void FltkPlatform::listen(EventHandler handler) {
  handler_ = std::move(handler);
  if (!ticking_) {
    ticking_ = true;
    Fl::add_timeout(kTickSeconds, onTick, this);
  }
}

void FltkPlatform::onTick(void* self) {
  auto* platform = static_cast<FltkPlatform*>(self);
  Fl::repeat_timeout(kTickSeconds, onTick, self);
  platform->tellOpenerFailures();
  platform->deliver(Event{Event::Kind::Tick});
}

// Counts the events being handled; the story written meanwhile goes to the
// screen when the outermost one is done.
class FltkPlatform::StoryBatch {
 public:
  explicit StoryBatch(FltkPlatform& platform) : platform_(platform) { ++platform_.batching_; }
  ~StoryBatch() {
    if (--platform_.batching_ == 0) platform_.flushStory();
  }
  StoryBatch(const StoryBatch&) = delete;
  StoryBatch& operator=(const StoryBatch&) = delete;

 private:
  FltkPlatform& platform_;
};

void FltkPlatform::deliver(const Event& event) {
  const StoryBatch batch(*this);
  // What a press causes is acted on at the next event. The timer's tick
  // may come late, after the next press or the close: then it comes
  // first, so the story depends on the presses alone, never on how fast
  // they came.
  if (event.kind != Event::Kind::Tick) giveOwedTick();
  // A seeded game's clock moves only at the tick owed, as in the terminal,
  // which ticks only then.
  if (event.kind == Event::Kind::Tick && handler_ && std::exchange(tickOwed_, false) && clock_)
    clock_->tick();
  if (event.kind == Event::Kind::Press) tickOwed_ = true;
  if (handler_) handler_(event);
  // A rebuild, or a game over or restart hiding and showing fixed buttons.
  if (window_) window_->settleFocus(event.kind == Event::Kind::Press);
}

void FltkPlatform::giveOwedTick() {
  if (tickOwed_ && handler_) deliver(Event{Event::Kind::Tick});
}

void FltkPlatform::press(WidgetId id) {
  giveOwedTick();
  if (window_ && window_->pressable(id)) deliver(Event{Event::Kind::Press, id});
}

void FltkPlatform::openWindow(const std::string& title, const std::string& visitLabel) {
  if (window_) return;
  fl_open_display();  // labels are measured before the window shows
  GameWindow::Hooks hooks;
  hooks.press = [this](WidgetId id) { press(id); };
  hooks.giveOwedTick = [this] { giveOwedTick(); };
  hooks.close = [this] { deliver(Event{Event::Kind::Close}); };
  hooks.newGame = [this] {
    if (newGame_) newGame_();
  };
  hooks.map = [this] { return map_ ? map_() : CastleMap{}; };
  hooks.showScores = [this] {
    if (showScores_) showScores_();
  };
  hooks.changed = [this] {
    if (settingsChanged_) settingsChanged_();
  };
  hooks.toggleLook = [this] {
    dark_ = !dark_;
    look_ = dark_ ? WindowSettings::Look::Dark : WindowSettings::Look::Light;
    useLook(dark_);
    if (settingsChanged_) settingsChanged_();
  };
  // The look the player chose, or the desktop's; light is FLTK's own.
  look_ = startWith_.look;
  dark_ = look_ == WindowSettings::Look::Dark ||
          (look_ == WindowSettings::Look::Desktop && desktopPrefersDark());
  if (dark_) useLook(true);
  window_ = std::make_unique<GameWindow>(title, visitLabel, std::move(hooks));
  window_->story().storyFrom(storySource_);
  window_->setZoomStep(startWith_.zoomStep);
  const bool kept = startWith_.placed && placeAsKept();
  if (apart_) moveApart(kept);
  window_->show();
  window_->take_focus();
  // Mapped at once, at its size: the game fills it before it is first
  // drawn, at the event loop's first turn.
  XFlush(fl_display);
}

void FltkPlatform::endProgram() {
  if (ticking_) {
    Fl::remove_timeout(onTick, this);
    ticking_ = false;
  }
  // With its only window gone Fl::run() returns and main ends with 0.
  if (window_) window_->hide();
}

void FltkPlatform::clearForNewGame() {
  handler_ = nullptr;
  tickOwed_ = true;  // the new game's first
  pendingStory_.clear();
  if (window_) window_->clearForNewGame();
}

void FltkPlatform::appendStory(const std::string& text) {
  if (!window_ || text.empty()) return;
  pendingStory_ += text;
  if (batching_ == 0) flushStory();
}

void FltkPlatform::flushStory() {
  if (!window_ || pendingStory_.empty()) return;
  window_->story().append(pendingStory_);
  pendingStory_.clear();
}

void FltkPlatform::showKeptStory(const std::string& text, std::uint64_t at) {
  if (!window_) return;
  flushStory();
  // From the start of a line, unless that is the whole part.
  constexpr std::size_t kShownAtStart = std::size_t{64} << 10;
  std::size_t from = 0;
  if (text.size() > kShownAtStart) {
    const std::size_t newline = text.find('\n', text.size() - kShownAtStart);
    if (newline != std::string::npos) from = newline + 1;
  }
  window_->story().replace("", at + from);
  appendStory(text.substr(from));
}

void FltkPlatform::setStory(const std::string& text) {
  if (!window_) return;
  pendingStory_.clear();  // written before, and replaced with the rest
  window_->story().replace(text);
}

bool FltkPlatform::showPicture(const std::string& path) {
  if (!window_) return false;
  const FoundFile picture = findDataFile(path);
  // The game asks for a folder alone in rooms with no picture of their own;
  // a file found nowhere is told once, with where it was looked for.
  if (!picture.found && !path.empty() && path.back() != '/' && missingTold_.insert(path).second)
    std::fprintf(stderr, "mordavel: %s\n", notFoundText(path, picture).c_str());
  // A picture must never end the game, whatever the file or the memory.
  try {
    return window_->picture().showFile(picture.path);
  } catch (...) {
    return false;
  }
}

void FltkPlatform::addActionButton(WidgetId id, int row, const std::string& label) {
  if (window_) window_->addActionButton(id, row, label);
}

void FltkPlatform::removeActionButton(WidgetId id) {
  if (window_) window_->removeActionButton(id);
}

void FltkPlatform::setVisible(WidgetId fixedButton, bool visible) {
  if (window_) window_->setVisible(fixedButton, visible);
}

void FltkPlatform::notify(const std::string& text, Notice::Action action) {
  if (window_) window_->tell(text, std::move(action));
}

void FltkPlatform::closeNotice() {
  if (window_) window_->closeNotice();
}

void FltkPlatform::refreshMap() {
  if (window_) window_->refreshMap();
}

bool FltkPlatform::placeAsKept() {
  const WindowSettings& s = startWith_;
  // Whole on one screen's work area, and no smaller than the window can be.
  bool fits = false;
  for (int n = 0; n < Fl::screen_count() && !fits; ++n) {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h, n);
    fits = s.x >= x && s.y >= y && s.x + s.w <= x + w && s.y + s.h <= y + h;
  }
  if (!fits || s.w < window_->w() || s.h < window_->h()) {
    std::fprintf(stderr,
                 "mordavel: the window's kept size and place (%dx%d+%d+%d) do not fit the "
                 "screen; it opens as usual\n",
                 s.w, s.h, s.x, s.y);
    return false;
  }
  window_->resize(s.x, s.y, s.w, s.h);
  return true;
}

void FltkPlatform::moveApart(bool fromKept) {
  constexpr int kApart = 40;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  const int w = window_->w(), h = window_->h();
  int x = window_->x(), y = window_->y();
  Fl::screen_work_area(sx, sy, sw, sh, fromKept ? Fl::screen_num(x, y, w, h) : 0);
  if (!fromKept) {
    x = sx + (sw - w) / 2;
    y = sy + (sh - h) / 2;
  }
  // Right and down, or back the other way where the screen ends.
  const auto step = [](int at, int lo, int hi) {
    return at + kApart <= hi ? at + kApart : std::max(lo, at - kApart);
  };
  x = step(x, sx, sx + sw - w);
  y = step(y, sy, sy + sh - h);
  window_->resize(x, y, w, h);
  apartAt_ = WindowSettings{0, true, x, y, w, h};
  apartKeeps_ = fromKept ? startWith_ : WindowSettings{};
}

WindowSettings FltkPlatform::settings() const {
  WindowSettings s;
  if (!window_) return s;
  s.zoomStep = window_->zoomStep();
  s.look = look_;
  s.placed = window_->placementChosen();
  window_->placement(s.x, s.y, s.w, s.h);
  if (apartAt_ && WindowSettings{0, true, s.x, s.y, s.w, s.h} == *apartAt_) {
    s.placed = apartKeeps_->placed;
    s.x = apartKeeps_->x, s.y = apartKeeps_->y, s.w = apartKeeps_->w, s.h = apartKeeps_->h;
  }
  return s;
}

void FltkPlatform::openWebAddress(const std::string& address) {
  if (!opener_.open(address)) notify("Could not open " + address + ".\n\n" + kInstallOpener);
}

void FltkPlatform::openDocument(const std::string& name) {
  const FoundFile document = findDocument(name);
  std::error_code ec;
  if (!document.found) {
    const std::string missing = notFoundText(name, document);
    std::fprintf(stderr, "mordavel: %s\n", missing.c_str());
    showInstructions(missing);
  } else if (!std::filesystem::is_regular_file(document.path, ec)) {
    showInstructions("Could not open " + name + ": " + document.path + " is not a file.");
  } else if (!opener_.open(document.path)) {
    showInstructions("Could not open " + name + ". " + kInstallOpener + documentIsHere(document.path));
  }
}

void FltkPlatform::showInstructions(const std::string& why) {
  // What the PDF would have shown, as text, under why it is not shown.
  if (window_) window_->showInstructions(why + "\n\n" + std::string(instructionsText()));
}

void FltkPlatform::tellOpenerFailures() {
  if (!opener_.busy()) return;
  std::string told, document;
  for (const DesktopOpener::Failure& failed : opener_.reap()) {
    // An address names itself; a document by its name, then where it is,
    // over its text.
    if (failed.argument.find("://") == std::string::npos) {
      document = "Could not open " + std::filesystem::path(failed.argument).filename().string() +
                 ": " + failed.reason() + "." + documentIsHere(failed.argument);
      continue;
    }
    if (!told.empty()) told += "\n\n";
    told += "Could not open " + failed.argument + ": " + failed.reason() + ".";
  }
  if (!document.empty()) showInstructions(document);
  if (!told.empty()) notify(told);
}

}  // namespace mordavel
