#include "ui/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <limits>
#include <memory>

#include "app/game.h"
#include "session/kept_session.h"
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
struct PageGame {
  std::unique_ptr<SteppedClock> stepped;
  PageClock wallClock;
  WebStore store;
  WebPlatform platform;
  KeptSession session{platform, store};
  std::unique_ptr<Game> game;

  // What the session has to tell, in one notice.
  void tellNews(std::string text = {}, bool offerNewGame = false) {
    for (const std::string& notice : session.takeNotices())
      text += (text.empty() ? "" : "\n\n") + notice;
    if (const auto place = session.takeGameOver()) text += (text.empty() ? "" : "\n\n") + *place;
    // The page clears its notice at every press: one that the game is not
    // kept stays until it is, and goes then.
    const bool troubleBefore = troubleShown;
    troubleShown = false;
    if (text.empty()) {
      text = session.keepTrouble();
      troubleShown = !text.empty();
    }
    if (!text.empty() || troubleBefore) platform.notify(text, offerNewGame);
  }
  bool troubleShown = false;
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

double keptStoryReadFrom() {
  WebStore store;
  const Store::Read state = store.read(Store::Item::State, KeptStore::kMaxSnapshot);
  if (state.outcome != Store::Read::Outcome::Read) return -1;
  const std::uint64_t from = KeptSession::storyReadFrom(state.bytes);
  return from == std::numeric_limits<std::uint64_t>::max() ? -1 : static_cast<double>(from);
}

const Game* gameInPage() { return thePage ? thePage->game.get() : nullptr; }

void playInPage() {
  if (thePage) return;
  thePage = new PageGame;
  PageGame& page = *thePage;
  page.session.open(page_new_game_asked() != 0);
  // A seed from the page's address makes the dice of a new game repeat, as
  // the terminal's --seed does, and a kept game that had such dice goes on
  // with them; otherwise they follow the wall clock.
  const double seed = page_seed();
  if (seed >= 0 || page.session.keptSteppedClock()) {
    page.stepped = std::make_unique<SteppedClock>(seed >= 0 ? static_cast<std::uint32_t>(seed)
                                                            : page.wallClock.milliseconds());
    page.platform.moveWithTheClock(page.stepped.get());
  }
  Chance& chance = page.stepped ? static_cast<Chance&>(*page.stepped) : page.wallClock;
  page.game = std::make_unique<Game>(page.session.platform(), chance);
  // The kept game goes on as it was kept, after its last tick.
  if (page.session.resume(*page.game)) {
    // The kept story's end, shown; what comes before it is in the store.
    page_kept_story_at(static_cast<double>(page.session.keptStoryAt()));
    page.platform.appendStory(page.session.keptStory());
    page.platform.show();
    // A game left between a press and its tick gets that tick first, and
    // what it tells follows the notice that the game goes on.
    if (page.session.tickOwed()) page.platform.tick();
    std::string goesOn = page.session.goesOnNotice();
    if (seed >= 0)
      goesOn += " " + KeptSession::seedNotUsedNotice(static_cast<std::uint32_t>(seed), "New game");
    // A game that had ended shows its end and its place: Restart Game goes
    // on from it.
    page.tellNews(goesOn, !page.session.keptEnded() || seed >= 0);
  } else {
    page.tellNews();
    page.session.startNew(*page.game);
    // As in the window, a tick comes before the first press can.
    page.platform.tick();
    page.tellNews();
    // A new game is read from its title on.
    page_show_start();
  }
  // From now on, what each event has to tell is told after it.
  page.session.afterEveryEvent([&page] { page.tellNews(); });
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
