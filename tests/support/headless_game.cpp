/*
 * Runs the played game against the recording screen. After every tick, press and finish, the
 * session's news is sorted into told, notices and places; a tick first waits for the store's
 * pending writes.
 */
#include "support/headless_game.h"

#include <random>

namespace mordavel::testing {

HeadlessGame::HeadlessGame(Store& store, std::uint32_t seed, bool newGame)
    : store_(store), seed_(seed) {
  played_.start(*this, {newGame, seed, ""});
}

void HeadlessGame::tick() {
  if (clock_) clock_->tick();
  screen.tick();
  store_.waitForWrites();
  take();
}

void HeadlessGame::press() {
  const std::vector<WidgetId> choices = screen.playableChoices();
  // The seed plus the story's length, so a game resumed from a kept story of the same length picks
  // as the uninterrupted one would.
  std::mt19937 pick(seed_ + static_cast<std::uint32_t>(story().size()));
  press(choices[pick() % choices.size()]);
}

void HeadlessGame::press(WidgetId button) {
  screen.press(button);
  take();
}

bool HeadlessGame::finish() {
  const bool whole = session_.finish();
  take();
  return whole;
}

void HeadlessGame::tell(const KeptSession::News& news) {
  if (!news.goesOn.empty()) goesOn = news.goesOn;
  for (const std::string& notice : news.notices) {
    told.push_back(notice);
    notices.push_back(notice);
  }
  if (news.place) {
    told.push_back(*news.place);
    places.push_back(*news.place);
  }
}

}  // namespace mordavel::testing
