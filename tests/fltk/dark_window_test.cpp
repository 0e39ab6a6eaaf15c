// The window's two looks. Dark when the settings keep it, or when the
// desktop prefers it and nothing is kept; Ctrl+D goes from one to the other
// and keeps the choice. In both, text stands out from what lies under it
// by at least WCAG's 4.5:1, measured on screenshots; the light look is
// the window as it always was.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "fltk/harness.h"
#include "fltk/notice.h"

using namespace mordavel::window_testing;

namespace {

const std::string kSeed = "1";

// WCAG's relative luminance of an sRGB colour, and the contrast of two.
double luminance(unsigned rgb) {
  const auto linear = [](unsigned c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) +
         0.0722 * linear(rgb & 0xFF);
}
double contrast(unsigned a, unsigned b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of an area has, and the one that stands out most from
// it there: the ground and the core of its ink.
struct Ground {
  unsigned ground = 0, ink = 0;
  double ratio() const { return contrast(ground, ink); }
};
Ground groundAndInk(const Screenshot& shot, const Rect& r) {
  std::map<unsigned, int> counts;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) ++counts[shot.pixel(x, y)];
  Ground g;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, g.ground = colour;
  g.ink = g.ground;
  for (const auto& [colour, n] : counts)
    if (contrast(colour, g.ground) > g.ratio()) g.ink = colour;
  return g;
}

std::string hex(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb);
  return text;
}

// Each part of the window measured, its ground and ink on stderr for the
// record, and held to 4.5:1.
void expectReadable(RunningGame& game, const std::string& look) {
  SCOPED_TRACE(look);
  // The keys (F1) in a notice, and the map.
  game.keys("F1");
  std::string notice;
  ASSERT_TRUE(waitFor([&] { return !(notice = visibleWindow(kNotice)).empty(); }));
  ASSERT_TRUE(noticeTells({"Ctrl+D"}));
  const Screenshot told(notice, "look_notice_" + look);
  ASSERT_TRUE(told.ok());
  auto size = geometry(notice);
  const Ground keys = groundAndInk(told, {8, 8, size["WIDTH"] - 40, size["HEIGHT"] / 2});
  std::fprintf(stderr, "%s look, the keys' notice: %s on %s, %.2f:1\n", look.c_str(),
               hex(keys.ink).c_str(), hex(keys.ground).c_str(), keys.ratio());
  EXPECT_GE(keys.ratio(), 4.5) << told.path();
  game.keys("Escape");
  ASSERT_TRUE(waitFor([] { return visibleWindow(kNotice).empty(); }));
  game.keys("m");
  const Ground map = [&] {
    Ground g;
    waitFor([&] {
      g = groundAndInk(Screenshot(game.window, "look_map_" + look), kPicture);
      return g.ratio() > 1.5;
    });
    return g;
  }();
  std::fprintf(stderr, "%s look, the map: %s on %s, %.2f:1\n", look.c_str(), hex(map.ink).c_str(),
               hex(map.ground).c_str(), map.ratio());
  EXPECT_GE(map.ratio(), 4.5);
  game.keys("m");
  const Screenshot shot(game.window, "look_" + look);
  ASSERT_TRUE(shot.ok());
  struct Part {
    const char* name;
    Ground measured;
  };
  const Part parts[] = {
      {"story", groundAndInk(shot, {kStory.x + 4, kStory.y + 4, kStory.w - 24, 300})},
      {"a button's label", groundAndInk(shot, {kStats.x + 5, kStats.y + 5, kStats.w - 10, kStats.h - 10})},
      {"an action button's label", groundAndInk(shot, {404 + 6, 304 + 6, 384 - 12, 28 - 12})},
  };
  for (const Part& p : parts) {
    std::fprintf(stderr, "%s look, %s: %s on %s, %.2f:1\n", look.c_str(), p.name,
                 hex(p.measured.ink).c_str(), hex(p.measured.ground).c_str(), p.measured.ratio());
    EXPECT_GE(p.measured.ratio(), 4.5) << p.name << " in " << shot.path();
  }
}

TEST(Looks, KeptDarkIsReadableAndCtrlDGivesTheLightLookBackAndKeepsIt) {
  TempDir kept("mordavel-kept");
  const fs::path settings = kept.path() / "XDG_CONFIG_HOME/mordavel/settings";
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "mordavel settings 1\nzoom 0\nlook dark\n";
  RunningGame light(RunningGame::Setup().arguments({"--seed", kSeed}));
  ASSERT_FALSE(light.window.empty());
  expectReadable(light, "light");
  const Screenshot usual(light.window, "look_usual");
  ASSERT_TRUE(usual.ok());
  EXPECT_EQ(light.close(), 0);

  RunningGame game(RunningGame::Setup().keptIn(kept.path()).arguments({"--seed", kSeed}));
  ASSERT_FALSE(game.window.empty());
  const Screenshot dark(game.window, "look_dark_at_start");
  ASSERT_TRUE(dark.ok());
  EXPECT_LT(luminance(dark.background()), 0.05) << dark.path();
  expectReadable(game, "dark");
  game.keys("ctrl+d");
  // The light look as the window has always had it, pixel for pixel.
  EXPECT_TRUE(waitFor([&] {
    return Screenshot(game.window, "look_light_again").same(usual, {0, 0, 800, 600});
  })) << usual.path();
  EXPECT_EQ(game.close(), 0);
  EXPECT_EQ(readFile(settings).find("look dark"), std::string::npos) << readFile(settings);
  EXPECT_NE(readFile(settings).find("\nlook light\n"), std::string::npos) << readFile(settings);
}

TEST(Looks, TheDesktopsDarkPreferenceIsFollowedUntilThePlayerChooses) {
  // A desktop portal that prefers dark, answering as gdbus does.
  TempDir bin("mordavel-portal");
  {
    std::ofstream portal(bin.path() / "gdbus");
    portal << "#!/bin/sh\necho '(<<uint32 1>>,)'\n";
  }
  fs::permissions(bin.path() / "gdbus", fs::perms::owner_all);
  const std::string path = getenv("PATH");
  setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
  // The portal is asked only over a session bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  RunningGame game(RunningGame::Setup().arguments({"--seed", kSeed}));
  setenv("PATH", path.c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_FALSE(game.window.empty());
  const Screenshot shot(game.window, "look_desktop_dark");
  ASSERT_TRUE(shot.ok());
  EXPECT_LT(luminance(shot.background()), 0.05) << shot.path();
  EXPECT_EQ(game.close(), 0);
  EXPECT_EQ(game.output(), "");
}

}  // namespace
