#include "session/kept_session.h"

#include <algorithm>
#include <random>
#include <utility>

#include "app/game.h"
#include "formats/time_text.h"

namespace mordavel {

namespace {

// A game's identity: random, so that no two games share one; never 0.
std::uint64_t newGameId() {
  std::random_device device;
  std::uint64_t id = 0;
  while (id == 0) id = (std::uint64_t{device()} << 32) ^ device();
  return id;
}

// A kept game that cannot be read is moved aside; one that cannot even be
// moved stays as it was, and nothing is kept over it.
std::string brokenNotice(const std::string& why, const std::string& movedTo,
                         const std::string& moveError) {
  if (movedTo.empty())
    return "Your kept game could not be read (" + why + "), nor moved aside (" + moveError +
           "): it stays as it was, and this game will not be kept.";
  return "Your kept game could not be read (" + why +
         "), so a new game begins. The old one is kept as " + movedTo + ".";
}

// How far the checkpoint trails the story's end: at least the part a
// resume shows, so that all of it is checked, and at most twice that.
constexpr std::uint64_t kCheckpointStep = KeptStore::kStoryTail;

std::string couldNotKeep(const std::string& error) {
  return "Mordavel could not keep your game (" + error + "): it tries again after your next move.";
}

// The times a game can have been kept at: from 2000 to 2100.
constexpr std::int64_t kEarliest = 946684800, kLatest = 4102444800;

// A time as the player reads it: "2025-03-12 14:25", local time.
std::string keptTimeText(std::time_t when) { return localTimeText(when, "%Y-%m-%d %H:%M"); }

}  // namespace

// Passes everything on to the screen, noting the story and every change.
class KeptSession::Forwarder : public Platform {
 public:
  explicit Forwarder(KeptSession& session) : s_(session) {}

  void listen(EventHandler handler) override {
    s_.screen_.listen([this, handler = std::move(handler)](const Event& event) {
      if (event.kind == Event::Kind::Press) s_.noteChange();
      s_.pressLast_ = event.kind == Event::Kind::Press;
      handler(event);
      s_.afterEvent(event);
      if (s_.eventDone_) s_.eventDone_();
    });
  }
  void openWindow(const std::string& title, const std::string& visitLabel) override {
    s_.screen_.openWindow(title, visitLabel);
  }
  void endProgram() override { s_.screen_.endProgram(); }
  void appendStory(const std::string& text) override {
    s_.noteStory(text, false);
    s_.screen_.appendStory(text);
  }
  void setStory(const std::string& text) override {
    s_.noteStory(text, true);
    s_.screen_.setStory(text);
  }
  bool showPicture(const std::string& path) override {
    s_.noteChange();
    return s_.screen_.showPicture(path);
  }
  void addActionButton(WidgetId id, int row, const std::string& label) override {
    s_.noteChange();
    s_.screen_.addActionButton(id, row, label);
  }
  void removeActionButton(WidgetId id) override {
    s_.noteChange();
    s_.screen_.removeActionButton(id);
  }
  void setVisible(WidgetId fixedButton, bool visible) override {
    s_.noteChange();
    s_.screen_.setVisible(fixedButton, visible);
  }
  // The openers change nothing in the game.
  void openWebAddress(const std::string& address) override { s_.screen_.openWebAddress(address); }
  void openDocument(const std::string& name) override { s_.screen_.openDocument(name); }

 private:
  KeptSession& s_;
};

KeptSession::KeptSession(Platform& screen, Store& store)
    : screen_(screen),
      store_(store),
      scores_(store),
      queue_(store),
      forward_(std::make_unique<Forwarder>(*this)) {}

KeptSession::~KeptSession() { queue_.waitForWrites(); }

void KeptSession::open(bool newGame) {
  keptStore_ = std::make_unique<KeptStore>(store_);
  queue_.keepIn(*keptStore_);
  if (keptStore_->access() == KeptStore::Access::Elsewhere) {
    tell("Mordavel is already running and keeps your game there: this game will not be kept.");
    return;
  }
  if (keptStore_->access() == KeptStore::Access::Unusable) {
    tell("Mordavel cannot keep your game (" + keptStore_->problem() +
         "): you can play, but this game will not be kept.");
    return;
  }
  if (newGame) {
    setAsideFirst_ = true;
    return;
  }
  // Its story is read when it goes on (resume), once the front end shows.
  kept_ = keptStore_->loadSnapshot(
      [this](std::string_view snapshot, std::string& why) -> std::optional<KeptStore::Marks> {
        const LoadResult read = decodeKept(snapshot, keptState_);
        if (!read) {
          why = read.reason;
          return std::nullopt;
        }
        keptFormat_ = read.format;
        keptNote_ = readNote(keptState_.info.note);
        return KeptStore::Marks{keptState_.info.story, keptNote_.checkpoint};
      });
  kept_.snapshot.clear();  // decoded: keptState_ holds it
  if (kept_.found == KeptStore::Loaded::Found::Broken)
    tell(brokenNotice(kept_.why, kept_.movedTo, kept_.moveError));
}

std::optional<std::uint64_t> KeptSession::keptStoryReadFrom() const {
  if (kept_.found != KeptStore::Loaded::Found::Game) return std::nullopt;
  return KeptStore::storyReadFrom(kept_.marks);
}

std::string KeptSession::goesOnNotice(const std::string& newGameKey) const {
  const std::string from = keptAt_ > 0 ? " from " + keptTimeText(keptAt_) : "";
  if (ended_) return "Your game" + from + " has ended.";
  return "Your game" + from + " goes on" +
         (newGameKey.empty() ? "." : "; " + newGameKey + " starts a new game instead.");
}

std::string KeptSession::seedNotUsedNotice(std::uint32_t seed, const std::string& newGameKey) {
  const std::string n = std::to_string(seed);
  return "Seed " + n + " is not used, for the kept game goes on with its own dice: " + newGameKey +
         " starts a game with seed " + n + ".";
}

void KeptSession::startTracking(Game& game, StoryMark from) {
  game_ = &game;
  gameId_ = newGameId();
  newStory(from);
  dirty_ = false;
  ended_ = false;
  place_.clear();
  pressLast_ = false;
  tickOwedAtResume_ = false;
}

bool KeptSession::resume(Game& game) {
  if (kept_.found != KeptStore::Loaded::Found::Game) return false;
  KeptStore::Loaded kept = std::exchange(kept_, {});
  const KeptState state = std::exchange(keptState_, {});
  keptStore_->loadStory(kept);
  if (kept.found == KeptStore::Loaded::Found::Broken) {
    tell(brokenNotice(kept.why, kept.movedTo, kept.moveError));
    return false;
  }
  if (const std::string fault = restoreKept(state, game); !fault.empty()) {
    std::string error;
    const std::string movedTo = keptStore_->moveAside(error);
    tell(brokenNotice(fault, movedTo, error));
    return false;
  }
  startTracking(game, state.info.story);
  goOnFrom(kept, game);
  // A time no game was kept at (a clock gone wrong, a file made by hand)
  // gives way to the store's, and then to none.
  const auto sane = [](std::int64_t when) { return when >= kEarliest && when < kLatest; };
  keptAt_ = sane(state.info.keptAt) ? static_cast<std::time_t>(state.info.keptAt)
            : sane(kept.keptAt)     ? kept.keptAt
                                    : 0;
  return true;
}

void KeptSession::goOnFrom(const KeptStore::Loaded& kept, Game& game) {
  tail_ = kept.story;
  tailAt_ = kept.storyAt;
  // What this resume checked of the story is the next one's checkpoint.
  checkpoint_ = kept.checked;
  candidate_ = kept.marks.story;
  wholeNext_ = false;
  if (keptFormat_ < 2)
    for (std::uint16_t room = 1; room <= 19; ++room)
      if (keptNote_.roomsSeen & (1u << room)) game.rooms.walk.enter(room);
  tickOwedAtResume_ = keptNote_.tickOwed;
  // A game kept before games had an identity keeps the new one it was given.
  if (keptNote_.game != 0) gameId_ = keptNote_.game;
  // A game kept after its end shows that end again, with its place in the
  // score record, until the player restarts it; its score is in the record
  // already.
  ended_ = game.app.gameEnded;
  if (ended_) {
    place_ = keptNote_.place;
    if (!place_.empty()) gameOver_ = place_;
  }
  // The press it was left after counts as the last event, until its tick,
  // which is kept whatever it changes: the tick is owed no more.
  pressLast_ = keptNote_.tickOwed;
  dirty_ = keptNote_.tickOwed;
}

void KeptSession::startNew(Game& game, bool instead) {
  if (instead) {
    // The game under way keeps what it had; the new one is kept apart.
    queue_.dropWaiting();
    setAsideFirst_ = true;
  }
  kept_ = {};
  keptState_ = {};
  startTracking(game, {});
  wholeNext_ = true;
  game.app.Init();
}

void KeptSession::noteStory(const std::string& text, bool replaced) {
  dirty_ = true;
  if (replaced) {
    gameId_ = newGameId();  // the next game on the same story
    newStory({});
    wholeNext_ = true;
  }
  mark_.append(text);
  held_ += text;
}

void KeptSession::newStory(StoryMark from) {
  mark_ = StoryChecksum(from);
  held_.clear();
  heldAt_ = sent_ = from.length;
  checkpoint_ = candidate_ = {};
  tail_.clear();
  tailAt_ = 0;
  queue_.newStory();
}

void KeptSession::dropKept() {
  const std::optional<std::uint64_t> kept = queue_.keptUpTo();
  if (!kept || *kept <= heldAt_) return;
  held_.erase(0, static_cast<std::size_t>(std::min<std::uint64_t>(*kept - heldAt_, held_.size())));
  heldAt_ = *kept;
}

std::optional<std::string> KeptSession::storyPart(std::uint64_t at, std::size_t length) {
  const std::uint64_t end = std::min<std::uint64_t>(at + length, mark_.mark().length);
  std::string out;
  if (at >= end) return out;
  if (at < heldAt_) {
    // Older than what is held: the store has it, whole.
    const auto count = static_cast<std::size_t>(std::min(end, heldAt_) - at);
    if (!keptStore_) return std::nullopt;
    Store::Read kept = keptStore_->readStory(at, count);
    if (kept.outcome != Store::Read::Outcome::Read) return std::nullopt;
    out = std::move(kept.bytes);
    at += count;
  }
  if (at < end)
    out.append(held_, static_cast<std::size_t>(at - heldAt_), static_cast<std::size_t>(end - at));
  return out;
}

void KeptSession::afterEvent(const Event& event) {
  // The front end has shown the kept story's end by now.
  if (!tail_.empty()) std::string().swap(tail_);
  if (!game_) return;
  const bool ended = game_->app.gameEnded;
  if (ended && !ended_) gameEnded();
  if (!ended && ended_) gameId_ = newGameId();  // restarted: the next game
  ended_ = ended;
  // The tick after a press keeps them both; a finished game is kept as it
  // ended, until a restart makes it a game again.
  if (dirty_ && event.kind != Event::Kind::Press) keepNow();
}

void KeptSession::keepNow() {
  dirty_ = false;
  failureToldAtFinish_ = false;
  // A copy that cannot keep holds its own story, for nothing else has it.
  if (!keeping()) return;
  dropKept();
  const StoryMark now = mark_.mark();
  if (now.length - candidate_.length >= kCheckpointStep) {
    checkpoint_ = candidate_;
    candidate_ = now;
  }
  KeepQueue::Keep next;
  next.state = captureGame(*game_);
  next.state.info.story = now;
  next.state.info.keptAt = std::time(nullptr);
  next.state.info.note =
      writeNote({next.state.chance.hasClock, pressLast_, checkpoint_, ended_ ? place_ : "", gameId_});
  // After a keep that failed, the story goes again from where it is known
  // to be whole; a new story goes whole.
  const bool failedBefore = queue_.lastFailure().has_value();
  next.at = std::exchange(wholeNext_, false) ? 0 : failedBefore ? heldAt_ : sent_;
  next.setAside = std::exchange(setAsideFirst_, false);
  sent_ = now.length;
  queue_.keep(std::move(next), held_, heldAt_);
}

void KeptSession::gameEnded() {
  ScoreLine line = scoreLineOf(*game_, std::time(nullptr));
  line.game = gameId_;
  // Every write asked for before is done first (an earlier game of this
  // run may be on its way into the record); the game goes into the record
  // at once, for its place is told only once it is there.
  queue_.waitForWrites();
  takeWriterNotices();
  // The record as it was read under its lock: what is told is what was done.
  place_.clear();
  ScoreRecord::Read before;
  std::string error;
  if (!scores_.add(line, error, &before)) {
    tell("Mordavel cannot keep your scores (" + error + ").");
  } else {
    if (!before.problem.empty())
      tell("Your score record could not be read (" + before.problem +
           "), so a new one begins; the old one is moved aside.");
    gameOver_ = place_ = placeInRecord(before.lines, line);
  }
}

std::string KeptSession::scoresNotice() const {
  const ScoreRecord::Read record = scores_.read();
  return record.problem.empty() ? recordSummary(record.lines)
                                : "Your score record could not be read (" + record.problem + ").";
}

void KeptSession::takeWriterNotices() {
  for (const KeepQueue::Failure& failure : queue_.takeFailures()) {
    const bool setAside = failure.what == KeepQueue::Failure::What::SetAside;
    const std::string notice =
        setAside ? "Mordavel cannot keep your old game aside (" + failure.error +
                       "), so this game will not be kept."
                 : couldNotKeep(failure.error);
    // Once is enough: the player can do nothing about it between two moves.
    const std::string kind = notice.substr(0, notice.find('('));
    if (std::find(toldFromWriter_.begin(), toldFromWriter_.end(), kind) != toldFromWriter_.end())
      continue;
    toldFromWriter_.push_back(kind);
    notices_.push_back(notice);
  }
}

std::vector<std::string> KeptSession::takeNotices() {
  takeWriterNotices();
  return std::exchange(notices_, {});
}

std::string KeptSession::keepTrouble() {
  if (!keeping()) return {};
  const std::optional<std::string> failure = queue_.lastFailure();
  return failure ? couldNotKeep(*failure) : std::string();
}

std::optional<std::string> KeptSession::takeGameOver() { return std::exchange(gameOver_, {}); }

KeptSession::News KeptSession::takeNews() {
  News news;
  news.notices = takeNotices();
  news.place = takeGameOver();
  news.trouble = keepTrouble();
  return news;
}

std::string KeptSession::News::text() const {
  std::string out = goesOn;
  const auto add = [&out](const std::string& paragraph) {
    out += (out.empty() ? "" : "\n\n") + paragraph;
  };
  for (const std::string& notice : notices) add(notice);
  if (place) add(*place);
  return out;
}

bool KeptSession::finish() {
  if (game_ && dirty_) keepNow();
  queue_.waitForWrites();
  const std::optional<std::string> failure = queue_.lastFailure();
  if (!failure) return true;
  // At the end no move comes to try again after: the last word says what
  // is kept instead.
  takeWriterNotices();
  notices_.erase(std::remove_if(notices_.begin(), notices_.end(),
                                [](const std::string& notice) {
                                  return notice.rfind("Mordavel could not keep your game (", 0) == 0;
                                }),
                 notices_.end());
  if (!std::exchange(failureToldAtFinish_, true))
    tell("Mordavel could not keep your last moves (" + *failure +
         "): the game goes on next time from where it was last kept.");
  return false;
}

}  // namespace mordavel
