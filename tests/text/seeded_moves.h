// A seeded game as the terminal plays it, played by the core on the
// recording platform: a tick before the first move and after every move,
// each move a random one of the choices the terminal lists (the fixed
// buttons' letters but h and v). What the terminal is typed, and the story
// it tells.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "support/recording_platform.h"

namespace mordavel::text_testing {

struct SeededMoves {
  std::vector<std::string> keys;     // the line typed for each move
  std::vector<std::size_t> storyAt;  // the story's length after the start and each move
  std::string story;
  bool ended = false;  // the last move ended the game

  // Up to moves moves; with toTheEnd, none after the first game over.
  SeededMoves(std::uint32_t seed, std::size_t moves, bool toTheEnd = false) {
    testing::RecordingPlatform platform;
    SteppedClock clock(seed);
    Game game(platform, clock);
    game.app.Init();
    const auto tick = [&] {
      clock.tick();
      platform.tick();
    };
    tick();
    storyAt.push_back(platform.story.size());
    std::mt19937 pick(seed);
    for (std::size_t m = 0; m < moves && !(toTheEnd && ended); ++m) {
      std::vector<std::pair<std::string, WidgetId>> choices;
      for (const auto& shown : platform.buttons())
        choices.push_back({std::to_string(choices.size() + 1), shown.id});
      for (const auto& [key, id] : {std::pair<const char*, WidgetId>{"i", widget::InventoryBtn},
                                    {"c", widget::ConsumeBtn},
                                    {"s", widget::StatsBtn},
                                    {"r", widget::RestartGameBtn}})
        if (platform.isVisible(id)) choices.push_back({key, id});
      const auto& [key, id] = choices[pick() % choices.size()];
      keys.push_back(key);
      platform.press(id);
      tick();
      storyAt.push_back(platform.story.size());
      ended = game.app.gameEnded;
    }
    story = platform.story;
  }

  // The lines typed from move first on, up to count of them.
  std::string input(std::size_t first = 0, std::size_t count = SIZE_MAX) const {
    std::string lines;
    for (std::size_t m = first; m < keys.size() && m - first < count; ++m) lines += keys[m] + "\n";
    return lines;
  }
};

}  // namespace mordavel::text_testing
