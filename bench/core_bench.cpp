// What the game core costs per event, on a screen that shows nothing, so
// only the game's own work is measured (Google Benchmark).
//
// The timer delivers a hundred events a second even when the player does
// nothing, so an idle tick must stay tiny next to a real turn; a press costs
// the same however long the story has grown, the core keeping none of it.
//
//   build/mordavel_bench
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "castle/castle_map.h"

namespace {

using namespace mordavel;

class NullPlatform : public Platform {
 public:
  void listen(EventHandler h) override { handler = std::move(h); }
  void openWindow(const std::string&, const std::string&) override {}
  void endProgram() override {}
  void appendStory(const std::string& text) override { storyBytes += text.size(); }
  void setStory(const std::string& text) override { storyBytes = text.size(); }
  bool showPicture(const std::string&) override { return false; }
  void addActionButton(WidgetId id, int, const std::string&) override { actions.insert(id); }
  void removeActionButton(WidgetId id) override { actions.erase(id); }
  void setVisible(WidgetId id, bool visible) override {
    if (visible)
      hidden.erase(id);
    else
      hidden.insert(id);
  }
  void openWebAddress(const std::string&) override {}
  void openDocument(const std::string&) override {}

  void send(Event::Kind kind, WidgetId source = widget::None) { handler(Event{kind, source}); }
  // What a player could press now, the openers left out.
  std::vector<WidgetId> pressable() const {
    std::vector<WidgetId> out(actions.begin(), actions.end());
    for (WidgetId w : {widget::ConsumeBtn, widget::StatsBtn, widget::InventoryBtn,
                       widget::RestartGameBtn})
      if (!hidden.count(w)) out.push_back(w);
    return out;
  }

  EventHandler handler;
  std::size_t storyBytes = 0;
  std::set<WidgetId> actions;
  std::set<WidgetId> hidden = {widget::RestartGameBtn};
};

struct Running {
  Running() : game(platform, chance) { game.app.Init(); }
  NullPlatform platform;
  Chance chance;
  Game game;
};

void IdleTick(benchmark::State& state) {
  Running r;
  for (auto _ : state) r.platform.send(Event::Kind::Tick);
}
BENCHMARK(IdleTick);

// Random whole games: a tick, then a press of any button on screen, as a
// player would, games ending and restarting as they come.
void PressInRandomGames(benchmark::State& state) {
  Running r;
  std::mt19937 pick(11);
  for (auto _ : state) {
    r.platform.send(Event::Kind::Tick);
    const std::vector<WidgetId> buttons = r.platform.pressable();
    r.platform.send(Event::Kind::Press, buttons[pick() % buttons.size()]);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["story_bytes_per_press"] = benchmark::Counter(
      static_cast<double>(r.platform.storyBytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(PressInRandomGames);

// The same games with the map open: after every press the front end asks
// for the map and its words, as the window, the terminal and the page do
// while it shows. Read beside PressInRandomGames: the difference is all the
// map costs a press.
void PressInRandomGamesWithTheMapShown(benchmark::State& state) {
  Running r;
  std::mt19937 pick(11);
  std::size_t lines = 0;
  for (auto _ : state) {
    r.platform.send(Event::Kind::Tick);
    const std::vector<WidgetId> buttons = r.platform.pressable();
    r.platform.send(Event::Kind::Press, buttons[pick() % buttons.size()]);
    const CastleMap map = castleMap(r.game);
    lines += mapLines(map).size();
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["map_lines"] = benchmark::Counter(static_cast<double>(lines),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(PressInRandomGamesWithTheMapShown);

// Every room entered and every exit taken: the most a map can hold.
void walkTheWholeCastle(Running& r) {
  CastleWalk& walk = r.game.rooms.walk;
  for (const t_room& room : r.game.rooms.rooms()) {
    const std::int32_t exits[] = {0, room.n, room.s, room.e, room.w, room.u, room.d};
    for (std::uint8_t d = 1; d <= 6; ++d)
      if (exits[d] != 0)
        walk.take(static_cast<std::uint16_t>(room.id), d, static_cast<std::uint16_t>(exits[d]));
    walk.enter(static_cast<std::uint16_t>(room.id));
  }
}

// What every move pays for the map, shown or not: noting the step, on a
// walk that already holds the whole castle (the longest search). Read
// beside PressInRandomGames.
void NotingAStepOnTheMap(benchmark::State& state) {
  Running r;
  walkTheWholeCastle(r);
  CastleWalk& walk = r.game.rooms.walk;
  for (auto _ : state) {
    walk.take(18, South, 17);
    benchmark::DoNotOptimize(walk);
  }
}
BENCHMARK(NotingAStepOnTheMap);

// The map of the whole castle walked, and its words.
void MapOfTheWholeCastle(benchmark::State& state) {
  Running r;
  walkTheWholeCastle(r);
  for (auto _ : state) {
    const CastleMap map = castleMap(r.game);
    benchmark::DoNotOptimize(mapLines(map));
  }
}
BENCHMARK(MapOfTheWholeCastle);

void RebuildOfTheActionButtons(benchmark::State& state) {
  Running r;
  for (auto _ : state) r.game.window.UpdateHints();
}
BENCHMARK(RebuildOfTheActionButtons);

void GameOverAndRestart(benchmark::State& state) {
  Running r;
  for (auto _ : state) {
    r.game.app.DoGameOver("died");
    r.game.app.Restart();
  }
}
BENCHMARK(GameOverAndRestart);

}  // namespace

BENCHMARK_MAIN();
