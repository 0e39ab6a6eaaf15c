#include "ui/fltk/fltk_platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "system/data_files.h"
#include "ui/fltk/fltk_icon.h"
#include "ui/fltk/fltk_game_window.h"
#include "ui/layout.h"
#include "ui/fltk/fltk_picture_panel.h"
#include "ui/fltk/fltk_story_view.h"

namespace mordavel {

namespace {

constexpr double kTickSeconds = 0.01;  // the game's 100 Hz heartbeat
constexpr int kStoryFontSize = 10;
constexpr int kSmallestLabelSize = 8;
constexpr int kLabelMargin = 4;
constexpr const char* kStoryFontFamily = "Tahoma";
constexpr const char* kFallbackFontFamily = "DejaVu Sans";

// Debian ships Tahoma with Wine's fonts, in a folder fontconfig does not
// scan; the game adds the one face the story uses for itself.
constexpr const char* kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

// True when a font the game added itself is of the family.
bool addedFontsHave(const char* family) {
  const FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; added && i < added->nfont; ++i) {
    FcChar8* name = nullptr;
    for (int j = 0; FcPatternGetString(added->fonts[i], FC_FAMILY, j, &name) == FcResultMatch; ++j)
      if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
  }
  return false;
}

bool fontconfigHasFamily(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match) {
    FcChar8* name = nullptr;
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      found = strcasecmp(reinterpret_cast<const char*>(name), family) == 0;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

// Registers Tahoma with fontconfig before FLTK opens any font, and tells
// which family the story area can have.
std::string prepareStoryFont() {
  if (!FcInit()) return kFallbackFontFamily;
  // A rescan would build a fresh configuration without the added files.
  FcConfigSetRescanInterval(nullptr, 0);
  struct stat st {};
  if (stat(kTahomaFile, &st) == 0 && S_ISREG(st.st_mode))
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(kTahomaFile));
  // The face just added answers at once; only without it are all the
  // machine's fonts searched.
  return addedFontsHave(kStoryFontFamily) || fontconfigHasFamily(kStoryFontFamily)
             ? kStoryFontFamily
             : kFallbackFontFamily;
}

// A push button that knows which of the game's widgets it is. (FLTK keeps
// a callback's argument and its user data in one field, so the id cannot
// go there.)
class GameButton : public Fl_Button {
 public:
  GameButton(int x, int y, int w, int h, WidgetId id) : Fl_Button(x, y, w, h), id_(id) {}
  WidgetId id() const { return id_; }

 private:
  WidgetId id_;
};

}  // namespace

FltkPlatform::FltkPlatform() : storyFont_(prepareStoryFont()) {
  Fl::set_font(FL_FREE_FONT, storyFont_.c_str());
}

FltkPlatform::~FltkPlatform() {
  if (ticking_) Fl::remove_timeout(onTick, this);
  // Action buttons already handed to Fl::delete_widget are no longer the
  // window's children; the rest go with the window.
  window_.reset();
  opener_.reap();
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
  platform->opener_.reap();
  platform->deliver(Event{Event::Kind::Tick});
}

void FltkPlatform::onButton(Fl_Widget* button, void* self) {
  static_cast<FltkPlatform*>(self)->deliver(
      Event{Event::Kind::Press, static_cast<GameButton*>(button)->id()});
}

void FltkPlatform::onClose(Fl_Widget*, void* self) {
  // FLTK also calls a window's callback for the Escape key; only the
  // window manager's close means the player wants to leave.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  static_cast<FltkPlatform*>(self)->deliver(Event{Event::Kind::Close});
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
  if (handler_) handler_(event);
  // A rebuild, or a game over or restart hiding and showing fixed buttons.
  if (window_)
    window_->settleFocus(event.kind == Event::Kind::Press, std::exchange(buttonsChanged_, false));
}

Fl_Button* FltkPlatform::makeButton(int x, int y, int w, int h, const std::string& label,
                                    WidgetId id) {
  auto* button = new GameButton(x, y, w, h, id);
  button->copy_label(label.c_str());
  // A long label ("Visit " and the site's name in a third of the column)
  // gets a smaller size rather than running over its neighbour.
  int size = FL_NORMAL_SIZE;
  fl_font(button->labelfont(), size);
  while (size > kSmallestLabelSize && fl_width(button->label()) > w - 2 * kLabelMargin)
    fl_font(button->labelfont(), --size);
  button->labelsize(size);
  button->callback(onButton, this);
  return button;
}

void FltkPlatform::openWindow(const std::string& title, const std::string& visitLabel) {
  if (window_) return;
  fl_open_display();  // labels are measured before the window shows
  buffer_ = std::make_unique<Fl_Text_Buffer>();

  window_ = std::make_unique<GameWindow>(kWindowWidth, kWindowHeight, fixed_, actions_);
  window_->copy_label(title.c_str());
  window_->callback(onClose, this);
  giveDesktopIdentity(*window_);  // its class and icon, for launchers and taskbars
  clientW_ = window_->w();
  clientH_ = window_->h();

  // The story area and the panel stand where they stand whatever the
  // panel's width; the button column is as wide as the panel turns out.
  const WindowLayout first = layoutFor(clientW_, clientH_, kPictureWidth);
  story_ = new StoryView(first.story.x, first.story.y, first.story.w, first.story.h);
  story_->buffer(buffer_.get());
  story_->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  story_->textfont(FL_FREE_FONT);
  story_->textsize(kStoryFontSize);

  picture_ = new PicturePanel(first.picture.x, first.picture.y, first.picture.w, first.picture.h);
  panelW_ = picture_->w();
  const WindowLayout at = layoutFor(clientW_, clientH_, panelW_);

  const Box* fixedBoxes[] = {&at.visit, &at.instructions, &at.consume,
                             &at.stats, &at.inventory,    &at.restart};
  const WidgetId ids[] = {widget::VisitURLBtn, widget::InstructionBtn, widget::ConsumeBtn,
                          widget::StatsBtn,    widget::InventoryBtn,   widget::RestartGameBtn};
  for (int i = 0; i < 6; ++i) {
    const Box& b = *fixedBoxes[i];
    const char* label = widget::fixedLabel(ids[i]);
    fixed_[ids[i]] = makeButton(b.x, b.y, b.w, b.h, label ? label : visitLabel, ids[i]);
  }
  fixed_[widget::RestartGameBtn]->hide();
  window_->end();

  window_->show();
  window_->take_focus();
}

void FltkPlatform::endProgram() {
  if (ticking_) {
    Fl::remove_timeout(onTick, this);
    ticking_ = false;
  }
  // With its only window gone Fl::run() returns and main ends with 0.
  notice_.close();
  if (window_) window_->hide();
}

void FltkPlatform::appendStory(const std::string& text) {
  if (!story_ || text.empty()) return;
  pendingStory_ += text;
  if (batching_ == 0) flushStory();
}

void FltkPlatform::flushStory() {
  if (!story_ || pendingStory_.empty()) return;
  story_->append(pendingStory_);
  pendingStory_.clear();
}

void FltkPlatform::setStory(const std::string& text) {
  if (!story_) return;
  pendingStory_.clear();  // written before, and replaced with the rest
  story_->replace(text);
}

bool FltkPlatform::showPicture(const std::string& path) {
  if (!picture_) return false;
  // A picture must never end the game, whatever the file or the memory.
  try {
    return picture_->showFile(locateDataFile(path));
  } catch (...) {
    return false;
  }
}

void FltkPlatform::addActionButton(WidgetId id, int row, const std::string& label) {
  if (!window_) return;
  const Box b = actionButtonBox(clientW_, clientH_, panelW_, row, window_->w() - clientW_);
  Fl_Button* button = makeButton(b.x, b.y, b.w, b.h, label, id);
  buttonsChanged_ = true;
  // Added last, so it lies above the fixed buttons it shares rows with.
  window_->add(button);
  button->redraw();
  actions_[id] = button;
}

void FltkPlatform::removeActionButton(WidgetId id) {
  const auto found = actions_.find(id);
  if (found == actions_.end()) return;
  Fl_Button* button = found->second;
  actions_.erase(found);
  buttonsChanged_ = true;
  button->callback(static_cast<Fl_Callback*>(nullptr), nullptr);
  // The button may be the one being pressed right now: FLTK deletes it
  // once the press is over.
  window_->remove(button);
  Fl::delete_widget(button);
  // Only its box changes: the window there, and whatever it covered.
  window_->damage(FL_DAMAGE_ALL, button->x(), button->y(), button->w(), button->h());
}

void FltkPlatform::setVisible(WidgetId fixedButton, bool visible) {
  const auto found = fixed_.find(fixedButton);
  if (found == fixed_.end()) return;
  Fl_Button* button = found->second;
  buttonsChanged_ = true;
  if (visible) {
    button->show();  // redraws its own box
    return;
  }
  if (!button->visible()) return;
  // hide() would redraw the whole window for the one box it frees.
  button->clear_visible();
  if (Fl::focus() == button) Fl::focus(nullptr);
  window_->damage(FL_DAMAGE_ALL, button->x(), button->y(), button->w(), button->h());
}

// Without an opener the player is told what to install; the story stays
// as the game left it.
constexpr const char* kInstallOpener =
    "No program to open it was found: install xdg-utils (sudo apt-get install xdg-utils).";

void FltkPlatform::openWebAddress(const std::string& address) {
  if (!opener_.open(address))
    notice_.show("Could not open " + address + ".\n\n" + kInstallOpener, window_.get());
}

void FltkPlatform::openDocument(const std::string& name) {
  const std::string path = locateDocument(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    const std::string here = std::filesystem::current_path(ec).string();
    const std::string installed = installedDocumentFolder();
    notice_.show("Could not open " + name + ": it is neither in " +
                     (here.empty() ? "the folder the game runs in" : here) +
                     (installed.empty() ? std::string() : " nor in " + installed) + ".",
                 window_.get());
  } else if (!opener_.open(path)) {
    notice_.show("Could not open " + name + ". " + kInstallOpener + "\n\nThe document is here:\n" +
                     path,
                 window_.get());
  }
}

}  // namespace mordavel
