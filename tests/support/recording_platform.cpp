/*
 * Records what the game does to the screen in plain fields and maps, and answers the test's
 * questions about it: which action buttons exist in row order, which fixed buttons show, and what
 * story text is new since last asked. Events reach the game only through the handler it passed to
 * listen. ScriptedChance hands out queued draws and checks each against the asked bounds. TestGame
 * builds a Game on these two and may start it.
 */
#include "support/recording_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mordavel::testing {

void RecordingPlatform::openWindow(const std::string& t, const std::string& v) {
  windowOpen = true;
  title = t;
  visitLabel = v;
  // A freshly opened window shows these five fixed buttons and hides Restart Game, which
  // playableChoices relies on.
  for (WidgetId w : {widget::VisitURLBtn, widget::InstructionBtn, widget::ConsumeBtn,
                     widget::StatsBtn, widget::InventoryBtn})
    visible_[w] = true;
  visible_[widget::RestartGameBtn] = false;
}

bool RecordingPlatform::showPicture(const std::string& path) {
  // Every path asked for is recorded, even one that fails to load; a failed load leaves
  // shownPicture as it was.
  pictures.push_back(path);
  if (std::find(loadablePictures.begin(), loadablePictures.end(), path) == loadablePictures.end())
    return false;
  shownPicture = path;
  return true;
}

void RecordingPlatform::addActionButton(WidgetId id, int row, const std::string& label) {
  // A duplicate id fails the test but still overwrites the earlier button.
  EXPECT_EQ(buttons_.count(id), 0u) << "button id used twice: " << id;
  buttons_[id] = {id, row, label};
  ++buttonsAdded;
}

void RecordingPlatform::removeActionButton(WidgetId id) {
  EXPECT_EQ(buttons_.erase(id), 1u) << "removing a button that is not there: " << id;
  ++buttonsRemoved;
}

void RecordingPlatform::send(Event::Kind kind, WidgetId source) {
  // ASSERT_TRUE returns from this function on failure, so no event is delivered without a handler.
  ASSERT_TRUE(handler_) << "the game never listened for events";
  handler_(Event{kind, source});
}

void RecordingPlatform::press(const std::string& label) {
  // Buttons are searched top row first, so the first match in row order is pressed.
  for (const auto& b : buttons())
    if (b.label == label) return press(b.id);
  ADD_FAILURE() << "no action button labelled \"" << label << "\"";
}

std::vector<ShownButton> RecordingPlatform::buttons() const {
  std::vector<ShownButton> out;
  for (const auto& [id, b] : buttons_) out.push_back(b);
  std::sort(out.begin(), out.end(), [](const ShownButton& a, const ShownButton& b) {
    return a.row < b.row;
  });
  return out;
}

std::vector<std::string> RecordingPlatform::labels() const {
  std::vector<std::string> out;
  for (const auto& b : buttons()) out.push_back(b.label);
  return out;
}

bool RecordingPlatform::isVisible(WidgetId w) const {
  auto it = visible_.find(w);
  return it != visible_.end() && it->second;
}

std::vector<WidgetId> RecordingPlatform::playableChoices() const {
  std::vector<WidgetId> choices;
  for (const auto& shown : buttons()) choices.push_back(shown.id);
  for (WidgetId id :
       {widget::InventoryBtn, widget::ConsumeBtn, widget::StatsBtn, widget::RestartGameBtn})
    if (isVisible(id)) choices.push_back(id);
  return choices;
}

std::string RecordingPlatform::takeNewStory() {
  // The min covers a story shortened by setStory: with readUpTo_ 10 and a 4-byte story, this
  // returns "" and the mark drops to 4.
  std::string out = story.substr(std::min(readUpTo_, story.size()));
  readUpTo_ = story.size();
  return out;
}

int ScriptedChance::Rand(int lo, int hi) {
  requests.emplace_back(lo, hi);
  if (script.empty()) {
    ADD_FAILURE() << "an unscripted draw: Rand(" << lo << ", " << hi << ")";
    // The lower bound is returned so the game can go on after the failure is noted.
    return std::min(lo, hi);
  }
  int r = script.front();
  script.pop_front();
  // Bounds are checked through min and max, so a reversed request such as Rand(6, 1) accepts a
  // scripted 3.
  EXPECT_GE(r, std::min(lo, hi)) << "scripted draw below Rand(" << lo << ", " << hi << ")";
  EXPECT_LE(r, std::max(lo, hi)) << "scripted draw above Rand(" << lo << ", " << hi << ")";
  return r;
}

TestGame::TestGame(std::deque<int> draws, bool start) : chance(std::move(draws)) {
  game = std::make_unique<Game>(platform, chance);
  // Init runs only after the game is built on the platform and chance; with start false a test can
  // prepare first.
  if (start) game->app.Init();
}

}  // namespace mordavel::testing
