#include "session/kept_session.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "app/game.h"
#include "formats/time_text.h"
#include "keep/kept_state.h"

namespace mordavel {

namespace {

// The session's own note in a kept game: whether the dice ran on a clock
// that moves with the game (--seed), whether the game was left between a
// press and its tick, the story's checkpoint (the mark of a part of it
// from its start, checked when it was kept, so that a resume reads and
// checks only what follows) and, for a game that has ended, its place in
// the score record as it was told; one "name value" a line. A reader
// ignores the lines it does not know, so a note may gain lines without a
// new format; a note without a checkpoint has the whole story checked. Games kept before
// the map (format 1) also noted the rooms the player had seen, a bit for
// each: their map is made of those rooms.
struct Note {
  bool steppedClock = false;
  bool tickOwed = false;
  StoryMark checkpoint;
  std::string place;            // "Your best: ...; this game: 4th of 12."
  std::uint32_t roomsSeen = 0;  // read, never written
};

std::string hex(std::uint64_t value) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return std::string(digits, end);
}

std::string writeNote(const Note& note) {
  return std::string("stepped-clock ") + (note.steppedClock ? "1" : "0") + "\n" +
         (note.tickOwed ? "tick-owed 1\n" : "") +
         (note.checkpoint.length > 0 ? "story-checkpoint " + hex(note.checkpoint.length) + " " +
                                           hex(note.checkpoint.crc) + "\n"
                                     : "") +
         (note.place.empty() ? "" : "game-over-place " + note.place + "\n");
}

// A place as the session tells it: one line of plain text, not too long.
// Anything else in a note (a file made by hand) is not shown.
bool plainLine(std::string_view text) {
  return text.size() <= 200 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// "LENGTH CRC" in hex; the mark of nothing when it is not that.
StoryMark readCheckpoint(std::string_view text) {
  StoryMark mark;
  const char* end = text.data() + text.size();
  auto read = std::from_chars(text.data(), end, mark.length, 16);
  if (read.ec != std::errc() || read.ptr == end || *read.ptr != ' ') return {};
  read = std::from_chars(read.ptr + 1, end, mark.crc, 16);
  if (read.ec != std::errc() || read.ptr != end) return {};
  return mark;
}

// Whatever the note holds, only these values come out of it.
Note readNote(std::string_view text) {
  Note note;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const auto value = [&](std::string_view name) {
      return line.rfind(name, 0) == 0 ? line.substr(name.size()) : std::string_view();
    };
    if (const std::string_view seen = value("rooms-seen "); !seen.empty()) {
      std::uint32_t rooms = 0;
      std::from_chars(seen.data(), seen.data() + seen.size(), rooms, 16);
      note.roomsSeen = rooms & 0xFFFFEu;  // rooms 1..19
    }
    if (value("stepped-clock ") == "1") note.steppedClock = true;
    if (value("tick-owed ") == "1") note.tickOwed = true;
    if (const std::string_view mark = value("story-checkpoint "); !mark.empty())
      note.checkpoint = readCheckpoint(mark);
    if (const std::string_view place = value("game-over-place "); plainLine(place))
      note.place = place;
  }
  return note;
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

std::optional<KeptStore::Marks> storyMarksOf(std::string_view snapshot, std::string& why) {
  const LoadResult read = readKeptInfo(snapshot);
  if (!read) {
    why = read.reason;
    return std::nullopt;
  }
  return KeptStore::Marks{read.info.story, readNote(read.info.note).checkpoint};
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

// A keep on its way to the writer. The game is captured as plain data on
// the event loop and turned into bytes on the writer's thread: the press
// pays only for the copy.
struct KeptSession::Pending {
  KeptState state;
  std::uint64_t at = 0;  // where story goes in the story kept (0: it is the whole story)
  std::string story;
  bool setAside = false;
  std::uint64_t generation = 0;  // of the story
};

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
      files_(store),
      scores_(store),
      forward_(std::make_unique<Forwarder>(*this)) {}

KeptSession::~KeptSession() { files_.settle(); }

void KeptSession::open(bool newGame) {
  store_ = std::make_unique<KeptStore>(files_);
  if (store_->access() == KeptStore::Access::Elsewhere) {
    tell("Mordavel is already running and keeps your game there: this game will not be kept.");
    return;
  }
  if (store_->access() == KeptStore::Access::Unusable) {
    tell("Mordavel cannot keep your game (" + store_->problem() +
         "): you can play, but this game will not be kept.");
    return;
  }
  if (newGame) {
    setAsideFirst_ = true;
    return;
  }
  // Its story is read when it goes on (resume), once the front end shows.
  kept_ = store_->loadSnapshot(storyMarksOf);
  if (kept_.found == KeptStore::Loaded::Found::Broken)
    tell(brokenNotice(kept_.why, kept_.movedTo, kept_.moveError));
  if (kept_.found == KeptStore::Loaded::Found::Game)
    keptSteppedClock_ = readNote(readKeptInfo(kept_.snapshot).info.note).steppedClock;
}

std::string KeptSession::goesOnNotice(const std::string& newGameKey) const {
  const std::string from = keptAt_ > 0 ? " from " + keptTimeText(keptAt_) : "";
  if (ended_) return "Your game" + from + " has ended.";
  return "Your game" + from + " goes on" +
         (newGameKey.empty() ? "." : "; " + newGameKey + " starts a new game instead.");
}

std::uint64_t KeptSession::storyReadFrom(std::string_view snapshot) {
  std::string why;
  const auto marks = storyMarksOf(snapshot, why);
  return marks ? KeptStore::storyReadFrom(*marks) : std::numeric_limits<std::uint64_t>::max();
}

std::string KeptSession::seedNotUsedNotice(std::uint32_t seed, const std::string& newGameKey) {
  const std::string n = std::to_string(seed);
  return "Seed " + n + " is not used, for the kept game goes on with its own dice: " + newGameKey +
         " starts a game with seed " + n + ".";
}

void KeptSession::startTracking(Game& game, StoryMark from) {
  game_ = &game;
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
  store_->loadStory(kept);
  if (kept.found == KeptStore::Loaded::Found::Broken) {
    tell(brokenNotice(kept.why, kept.movedTo, kept.moveError));
    return false;
  }
  const LoadResult restored = restoreGame(game, kept.snapshot);
  if (!restored) {
    std::string error;
    const std::string movedTo = store_->moveAside(error);
    tell(brokenNotice(restored.reason, movedTo, error));
    return false;
  }
  startTracking(game, restored.info.story);
  tail_ = std::move(kept.story);
  tailAt_ = kept.storyAt;
  // What this resume checked of the story is the next one's checkpoint.
  checkpoint_ = kept.checked;
  candidate_ = restored.info.story;
  // A time no game was kept at (a clock gone wrong, a file made by hand)
  // gives way to the store's, and then to none.
  const auto sane = [](std::int64_t when) { return when >= kEarliest && when < kLatest; };
  keptAt_ = sane(restored.info.keptAt) ? static_cast<std::time_t>(restored.info.keptAt)
            : sane(kept.keptAt)        ? kept.keptAt
                                       : 0;
  wholeNext_ = false;
  const Note note = readNote(restored.info.note);
  if (restored.format < 2)
    for (std::uint16_t room = 1; room <= 19; ++room)
      if (note.roomsSeen & (1u << room)) game.rooms.walk.enter(room);
  tickOwedAtResume_ = note.tickOwed;
  // A game kept after its end shows that end again, with its place in the
  // score record, until the player restarts it; its score is in the record
  // already.
  ended_ = game.app.gameEnded;
  if (ended_) {
    place_ = note.place;
    if (!place_.empty()) gameOver_ = place_;
  }
  // The press it was left after counts as the last event, until its tick,
  // which is kept whatever it changes: the tick is owed no more.
  pressLast_ = note.tickOwed;
  dirty_ = note.tickOwed;
  return true;
}

void KeptSession::startNew(Game& game, bool instead) {
  if (instead) {
    // The game under way keeps what it had; the new one is kept apart.
    std::lock_guard<std::mutex> lock(mutex_);
    open_.reset();
    setAsideFirst_ = true;
  }
  kept_ = {};
  startTracking(game, {});
  wholeNext_ = true;
  game.app.Init();
}

void KeptSession::noteStory(const std::string& text, bool replaced) {
  dirty_ = true;
  if (replaced) {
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
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
}

void KeptSession::dropKept() {
  std::uint64_t kept = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keptGeneration_ != generation_) return;
    kept = keptUpTo_;
  }
  if (kept <= heldAt_) return;
  held_.erase(0, static_cast<std::size_t>(std::min<std::uint64_t>(kept - heldAt_, held_.size())));
  heldAt_ = kept;
}

std::optional<std::string> KeptSession::storyPart(std::uint64_t at, std::size_t length) {
  const std::uint64_t end = std::min<std::uint64_t>(at + length, mark_.mark().length);
  std::string out;
  if (at >= end) return out;
  if (at < heldAt_) {
    // Older than what is held: the store has it, whole.
    const auto count = static_cast<std::size_t>(std::min(end, heldAt_) - at);
    if (!store_) return std::nullopt;
    Store::Read kept = store_->readStory(at, count);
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
  ended_ = ended;
  // The tick after a press keeps them both; a finished game is kept as it
  // ended, until a restart makes it a game again.
  if (dirty_ && event.kind != Event::Kind::Press) keepNow();
}

void KeptSession::post(std::function<void()> job) {
  {
    // Whatever comes after this job is kept after it.
    std::lock_guard<std::mutex> lock(mutex_);
    open_.reset();
  }
  run(std::move(job));
}

void KeptSession::run(std::function<void()> job) {
  ++inFlight_;
  files_.later([this, job = std::move(job)] {
    job();
    --inFlight_;
  });
}

void KeptSession::keepNow() {
  dirty_ = false;
  // A copy that cannot keep holds its own story, for nothing else has it.
  if (!keeping()) return;
  dropKept();
  const StoryMark now = mark_.mark();
  if (now.length - candidate_.length >= kCheckpointStep) {
    checkpoint_ = candidate_;
    candidate_ = now;
  }
  Pending next;
  next.state = captureGame(*game_);
  next.state.info.story = now;
  next.state.info.keptAt = std::time(nullptr);
  next.state.info.note =
      writeNote({next.state.chance.hasClock, pressLast_, checkpoint_, ended_ ? place_ : ""});
  // After a keep that failed, the story goes again from where it is known
  // to be whole; a new story goes whole.
  const bool failedBefore = writeFailed_.exchange(false);
  next.at = std::exchange(wholeNext_, false) ? 0 : failedBefore ? heldAt_ : sent_;
  next.setAside = std::exchange(setAsideFirst_, false);
  sent_ = now.length;

  std::shared_ptr<Pending> pending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    next.generation = generation_;
    if (open_) {
      // The writer has not come to the last keep yet: one write for both,
      // from the earlier of the two places (what was dropped is kept).
      next.at = std::min(open_->at, next.at);
      next.setAside = next.setAside || open_->setAside;
    }
    // What the store has confirmed need not go again.
    next.at = std::max(heldAt_, next.at);
    next.story = held_.substr(static_cast<std::size_t>(next.at - heldAt_));
    if (open_) {
      *open_ = std::move(next);
      return;
    }
    pending = open_ = std::make_shared<Pending>(std::move(next));
  }
  // A store without a thread of its own writes at once.
  run([this, pending] {
    Pending p;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      p = std::move(*pending);
      if (open_ == pending) open_.reset();
    }
    std::string error;
    if (p.setAside && !store_->setAside(error)) {
      keptNot(error);
      tellFromWriter("Mordavel cannot keep your old game aside (" + error +
                     "), so this game will not be kept.");
      return;
    }
    if (!store_->keep(encodeKept(p.state), p.at, p.story, error)) {
      writeFailed_ = true;
      keptNot(error);
      tellFromWriter(couldNotKeep(error));
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    keptGeneration_ = p.generation;
    keptUpTo_ = p.at + p.story.size();
    lastKeepFailed_ = false;
  });
}

void KeptSession::gameEnded() {
  const std::int32_t player = game_->app.localPlayerID;
  ScoreLine line;
  line.when = std::time(nullptr);
  line.escaped = game_->entities.GetEntityPtr(player) != nullptr;
  line.score = game_->players.GetScore(player);
  line.rooms = static_cast<std::int32_t>(game_->rooms.walk.entered.size());
  for (const TPlayer& p : game_->players.players())
    if (p.id == player) line.kills = p.nFrags;
  for (const t_inventory& held : game_->inventory.lines())
    if (held.EntityID == player &&
        game_->objectTypes.GetCategoryByID(held.itemID) == category::Treasure)
      line.treasure += held.qty;

  // Every write asked for before is done first (an earlier game of this
  // run may be on its way into the record); the game goes into the record
  // at once, for its place is told only once it is there.
  files_.settle();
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

void KeptSession::tellFromWriter(const std::string& notice) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Once is enough: the player can do nothing about it between two moves.
  const std::string kind = notice.substr(0, notice.find('('));
  for (const std::string& told : toldFromWriter_)
    if (told == kind) return;
  toldFromWriter_.push_back(kind);
  writerNotices_.push_back(notice);
}

void KeptSession::takeWriterNotices() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::string& notice : writerNotices_) notices_.push_back(std::move(notice));
  writerNotices_.clear();
}

std::vector<std::string> KeptSession::takeNotices() {
  takeWriterNotices();
  return std::exchange(notices_, {});
}

std::string KeptSession::keepTrouble() {
  if (!writeFailed_ || !keeping()) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  return couldNotKeep(lastKeepError_);
}

std::optional<std::string> KeptSession::takeGameOver() { return std::exchange(gameOver_, {}); }

void KeptSession::keptNot(const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastKeepError_ = error;
  lastKeepFailed_ = true;
}

bool KeptSession::finish() {
  if (game_ && dirty_) keepNow();
  files_.settle();
  if (!lastKeepFailed_.exchange(false)) return true;
  std::string error;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error = lastKeepError_;
  }
  tell("Mordavel could not keep your last moves (" + error +
       "): the game goes on next time from where it was last kept.");
  return false;
}

}  // namespace mordavel
