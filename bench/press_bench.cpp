// Whole presses in the real game window: the FLTK platform and the game as
// main() builds them, the story filled through appendStory, and random
// buttons pressed through their own callbacks (never the two openers), each
// timed with the redraw that follows it (see press_timing.h).
//
// With --kept the game is kept as the game keeps it (in a folder of its
// own, under $MORDAVEL_BENCH_DIR: see bench/scratch_folder.h), and each
// press is timed with its keeping: the snapshot taken and handed to the
// writer's thread (on the event loop), and that thread's writing of the
// files, waited for (in the whole process's CPU and the wall time until
// on disk).
//
//   bench_press [--kept]
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/chance.h"
#include "app/game.h"
#include "bench/press_timing.h"
#include "bench/scratch_folder.h"
#include "session/kept_session.h"
#include "stores/file_store.h"
#include "ui/fltk/fltk_platform.h"

namespace {

// The game's buttons a player can press now, the openers left out.
std::vector<Fl_Button*> pressable(Fl_Window& window) {
  std::vector<Fl_Button*> out;
  for (int i = 0; i < window.children(); ++i) {
    auto* button = dynamic_cast<Fl_Button*>(window.child(i));
    if (!button || !button->visible() || !button->callback() || !button->label()) continue;
    const std::string label = button->label();
    if (label.rfind("Visit", 0) == 0 || label == "Get Instructions") continue;
    out.push_back(button);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool kept = argc > 1 && std::string(argv[1]) == "--kept";
  const std::string folder = kept ? mordavel::bench::scratchFolder("mordavel-bench-press") : "";
  if (kept && folder.empty()) return 1;
  mordavel::FltkPlatform platform;
  mordavel::Chance chance;
  std::unique_ptr<mordavel::FileStore> files;
  std::unique_ptr<mordavel::KeptSession> session;
  if (kept) {
    files = std::make_unique<mordavel::FileStore>(folder + "/state", folder + "/data", "");
    session = std::make_unique<mordavel::KeptSession>(platform, *files);
    session->open(true);
  }
  mordavel::Platform& screen = session ? session->platform() : platform;
  mordavel::Game game(screen, chance);
  if (session)
    session->startNew(game);
  else
    game.app.Init();
  Fl_Window* window = Fl::first_window();
  if (!window || !mordavel::bench::waitDrawn(*window)) return 1;

  std::mt19937 pick(7);
  Fl_Button* next = nullptr;
  mordavel::bench::timePresses({
      [&](const std::string& story) {
        screen.setStory("");
        screen.appendStory(story);
        if (session) session->finish();  // the whole story on disk, untimed
      },
      [&] {
        const std::vector<Fl_Button*> buttons = pressable(*window);
        next = buttons.empty() ? nullptr : buttons[pick() % buttons.size()];
      },
      [&] {
        if (next) next->do_callback();
      },
      [&] {
        if (session) session->finish();
      },
  });
  platform.endProgram();
  session.reset();
  std::error_code ec;
  if (kept) std::filesystem::remove_all(folder, ec);
  return 0;
}
