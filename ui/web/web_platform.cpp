#include "ui/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <optional>
#include <utility>

#include "app/game.h"
#include "session/kept_session.h"
#include "session/played_game.h"
#include "ui/web/web_store.h"
#include "ui/window_mgr.h"

// The page's side of the seam lives in web_view.js (Module.page); each of
// these hands it one thing.
// clang-format off
EM_JS(double, page_seed, (), { return Module.page.seed(); });
EM_JS(int, page_new_game_asked, (), { return Module.page.newGameAsked() ? 1 : 0; });
EM_JS(void, page_notice, (const char* text, int offerNewGame), {
  Module.page.notice(UTF8ToString(text), offerNewGame !== 0);
});
EM_JS(void, page_open, (const char* title, const char* labels), {
  Module.page.open(UTF8ToString(title), UTF8ToString(labels));
});
EM_JS(void, page_update, (const char* story, int storyLength, const char* actions, int shown,
                          int pressed), {
  Module.page.update(UTF8ToString(story, storyLength), actions ? UTF8ToString(actions) : null,
                     shown, pressed !== 0);
});
EM_JS(void, page_show_start, (), { Module.page.showStart(); });
EM_JS(void, page_kept_story_at, (double at), { Module.page.keptStoryAt(at); });
EM_JS(void, page_picture, (const char* path), { Module.page.picture(UTF8ToString(path)); });
EM_JS(void, page_open_address, (const char* address), {
  Module.page.openAddress(UTF8ToString(address));
});
EM_JS(void, page_open_document, (const char* name), {
  Module.page.openDocument(UTF8ToString(name));
});
// clang-format on

namespace mordavel {

namespace {

// One game for the page's whole life: the page calls in with every event.
struct PageGame : PlayedGame::Screen {
  PageClock wallClock;
  WebStore store;
  WebPlatform platform;
  KeptSession session{platform, store};
  PlayedGame played{session, wallClock};
  // A seed from the page's address makes the dice of a new game repeat, as
  // the terminal's --seed does; a kept game goes on with its own.
  std::optional<std::uint32_t> seed;
  bool troubleShown = false;

  void moveWithTheClock(SteppedClock* clock) override { platform.moveWithTheClock(clock); }
  // The kept story's end, shown; what comes before it is in the store.
  void showKeptStory(const std::string& story, std::uint64_t at) override {
    page_kept_story_at(static_cast<double>(at));
    platform.appendStory(story);
    platform.show();
  }
  // As in the window, a tick comes before the first press can.
  void owedTick() override { platform.tick(); }
  // What the session has to tell, in one notice.
  void tell(const KeptSession::News& news) override {
    KeptSession::News shown = news;
    const bool seedNotUsed = seed && !news.goesOn.empty();
    if (seedNotUsed) shown.goesOn += " " + KeptSession::seedNotUsedNotice(*seed, "New game");
    std::string text = shown.text();
    // The page clears its notice at every press: one that the game is not
    // kept stays until it is, and goes then.
    const bool troubleBefore = std::exchange(troubleShown, false);
    if (text.empty()) {
      text = news.trouble;
      troubleShown = !text.empty();
    }
    if (!text.empty() || troubleBefore) platform.notify(text, news.offersNewGame || seedNotUsed);
  }
};
PageGame* thePage = nullptr;

}  // namespace

std::uint32_t PageClock::milliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count());
}

void WebPlatform::openWindow(const std::string& title, const std::string& visitLabel) {
  // Every fixed button's label, one a line, in the order of their ids.
  std::string labels;
  for (WidgetId id : kFixedButtons) {
    const char* label = widget::fixedLabel(id);
    labels += std::to_string(id) + "\t" + (label ? label : visitLabel) + "\n";
    visible_[id] = id != widget::RestartGameBtn;
  }
  page_open(title.c_str(), labels.c_str());
  visibleChanged_ = true;
}

bool WebPlatform::showPicture(const std::string& path) {
  page_picture(path.c_str());
  return true;
}

void WebPlatform::addActionButton(WidgetId id, int row, const std::string& label) {
  actions_[id] = {row, label};
  actionsChanged_ = true;
}

void WebPlatform::removeActionButton(WidgetId id) {
  actions_.erase(id);
  actionsChanged_ = true;
}

void WebPlatform::setVisible(WidgetId fixedButton, bool visible) {
  visible_[fixedButton] = visible;
  visibleChanged_ = true;
}

void WebPlatform::openWebAddress(const std::string& address) { page_open_address(address.c_str()); }

void WebPlatform::openDocument(const std::string& name) { page_open_document(name.c_str()); }

void WebPlatform::tick() {
  if (clock_) clock_->tick();
  deliver(Event{Event::Kind::Tick}, false);
}

void WebPlatform::press(WidgetId id) { deliver(Event{Event::Kind::Press, id}, true); }

void WebPlatform::deliver(const Event& event, bool pressed) {
  if (handler_) handler_(event);
  flush(pressed);
}

void WebPlatform::notify(const std::string& text, bool offerNewGame) {
  page_notice(text.c_str(), offerNewGame ? 1 : 0);
}

void WebPlatform::flush(bool pressed) {
  if (pending_.empty() && !actionsChanged_ && !visibleChanged_ && !pressed) return;
  std::string actions;
  if (actionsChanged_) {
    for (const auto& [id, button] : actions_)
      actions +=
          std::to_string(id) + "\t" + std::to_string(button.first) + "\t" + button.second + "\n";
  }
  int shown = 0;
  for (const auto& [id, visible] : visible_)
    if (visible) shown |= 1 << id;
  page_update(pending_.data(), static_cast<int>(pending_.size()),
              actionsChanged_ ? actions.c_str() : nullptr, shown, pressed ? 1 : 0);
  pending_.clear();
  actionsChanged_ = false;
  visibleChanged_ = false;
}

// The page asks where the kept story is read from before it starts the
// game: the kept game is opened (and its snapshot read) once, then.
void openInPage() {
  if (thePage) return;
  thePage = new PageGame;
  if (const double seed = page_seed(); seed >= 0) thePage->seed = static_cast<std::uint32_t>(seed);
  thePage->played.open({page_new_game_asked() != 0, thePage->seed, ""});
}

double keptStoryReadFrom() {
  openInPage();
  const std::optional<std::uint64_t> from = thePage->session.keptStoryReadFrom();
  return from ? static_cast<double>(*from) : -1;
}

const Game* gameInPage() {
  return thePage && thePage->played.started() ? &thePage->played.game() : nullptr;
}

void playInPage() {
  openInPage();
  PageGame& page = *thePage;
  if (page.played.started()) return;
  page.played.start(page);
  // A new game is read from its title on.
  if (!page.played.resumed()) page_show_start();
  // From now on, what each event has to tell is told after it.
  page.session.afterEveryEvent([&page] { page.tell(page.session.takeNews()); });
}

}  // namespace mordavel

// The page's events, called from web_page.js and web_keys.js.
extern "C" {
EMSCRIPTEN_KEEPALIVE void web_tick() {
  if (mordavel::thePage) mordavel::thePage->platform.tick();
}
EMSCRIPTEN_KEEPALIVE void web_press(unsigned id) {
  if (mordavel::thePage) mordavel::thePage->platform.press(id);
}
// The page is going away: what changed since the last keep is kept now.
EMSCRIPTEN_KEEPALIVE void web_leave() {
  if (mordavel::thePage) mordavel::thePage->session.finish();
}
}
