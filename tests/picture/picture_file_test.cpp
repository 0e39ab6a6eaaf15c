// The picture loader on its own, on every kind of file a player's copy may
// hold where the room picture belongs.
#include "picture/picture_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

#include "picture/picture_kinds.h"
#include "support/temp_dir.h"

namespace {

using namespace mordavel;
using namespace mordavel::picture_kinds;
namespace fs = std::filesystem;

// The panel size handed to the loader and the decoder; every picture shown must come back exactly
// 384 by 264, the size picture_kinds.cpp frames its pictures for.
constexpr int kPanelW = 384, kPanelH = 264;

// A folder of its own for the picture under test.
class PictureFolder {
 public:
  // Each call names the same file, so a kind made there is the one loaded, and a test can remove
  // it and make another under the same name.
  fs::path file() const { return dir_.path() / "castle_entrance.jpg"; }

 private:
  mordavel::testing::TempDir dir_{"mordavel-picture"};
};

// Row-major: pixel (1, 2) of a 384-wide panel is word 2 * 384 + 1 = 769; the mask keeps the low 24
// bits, the RGB that kind colours are written in, and drops the top byte that expectCovers checks
// for opacity.
unsigned pixel(const PanelPicture& p, int x, int y) {
  return p.pixels[std::size_t(y) * p.width + x] & 0xFFFFFF;
}

// The panel is covered with the picture's centre, up to its corners; a
// picture cut in the wrong place shows its blue surround there.
void expectCovers(const PanelPicture& p, unsigned colour) {
  // Asserted first, so the pixel reads below never index outside the vector.
  ASSERT_EQ(p.width, kPanelW);
  ASSERT_EQ(p.height, kPanelH);
  ASSERT_EQ(p.pixels.size(), std::size_t(kPanelW) * kPanelH);
  // Every pixel opaque: a display with an alpha channel shows them all.
  EXPECT_EQ(std::count_if(p.pixels.begin(), p.pixels.end(),
                          [](std::uint32_t w) { return (w >> 24) != 0xFF; }),
            0);
  // The four corner points lie 8 pixels in from both edges, while the four edge midpoints lie on
  // the edge itself; with the centre they make nine points, each compared by near.
  constexpr int in = 8;
  for (auto [x, y] :
       {std::pair{in, in}, std::pair{kPanelW - 1 - in, in}, std::pair{in, kPanelH - 1 - in},
        std::pair{kPanelW - 1 - in, kPanelH - 1 - in}, std::pair{kPanelW / 2, kPanelH / 2},
        std::pair{0, kPanelH / 2}, std::pair{kPanelW - 1, kPanelH / 2}, std::pair{kPanelW / 2, 0},
        std::pair{kPanelW / 2, kPanelH - 1}})
    EXPECT_TRUE(near(pixel(p, x, y), colour))
        << std::hex << pixel(p, x, y) << " at " << std::dec << x << "," << y;
}

TEST(PictureFile, EveryKindIsShownOrRefusedAsItShouldBe) {
  for (const Kind& kind : pictureKinds()) {
    SCOPED_TRACE(kind.name);
    PictureFolder folder;
    kind.make(folder.file());
    // A fresh loader for each kind, so the first answer can never come from the cache and no
    // kind's answer stands in for another's.
    PanelPictureFiles files(kPanelW, kPanelH);
    const PanelPictureFiles::Outcome first = files.load(folder.file().string());
    switch (kind.outcome) {
      case Outcome::Shown:
        ASSERT_TRUE(first.picture) << first.refusal;
        EXPECT_EQ(first.refusal, "");
        expectCovers(*first.picture, kind.colour);
        break;
      case Outcome::Refused:
        EXPECT_FALSE(first.picture);
        EXPECT_NE(first.refusal, "");
        EXPECT_EQ(first.refusal.find('\n'), std::string::npos) << first.refusal;
        EXPECT_NE(first.refusal.find(kind.why), std::string::npos) << first.refusal;
        break;
      // Nothing to show, as for a missing file, a dangling link or a folder: neither a picture nor
      // a refusal to report.
      case Outcome::Quiet:
        EXPECT_FALSE(first.picture);
        EXPECT_EQ(first.refusal, "");
        break;
    }
    EXPECT_FALSE(first.fromCache);
    // Asked again for the same file, the loader answers from memory.
    const PanelPictureFiles::Outcome second = files.load(folder.file().string());
    // This holds for refused and quiet kinds too: the loader remembers an answer whatever it was.
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.picture, first.picture);
    EXPECT_EQ(second.refusal, first.refusal);
  }
}

// The same kinds straight from memory, as the fuzzer feeds them.
TEST(PictureFile, DecodingFromMemoryAgreesWithTheFile) {
  for (const Kind& kind : pictureKinds()) {
    // Kinds with no bytes function, such as the FIFO, the links and the sparse padded files, exist
    // only as files and are skipped here.
    if (!kind.bytes) continue;
    SCOPED_TRACE(kind.name);
    const std::string bytes = kind.bytes();
    std::string why;
    const auto picture = decodePanelPicture(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size(), kPanelW, kPanelH, &why);
    EXPECT_EQ(bool(picture), kind.outcome == Outcome::Shown) << why;
    EXPECT_EQ(why.empty(), kind.outcome == Outcome::Shown) << why;
    // An empty kind.why is found at 0, so this check binds only the kinds given a reason.
    EXPECT_NE(why.find(kind.why), std::string::npos) << why;
    if (picture) expectCovers(*picture, kind.colour);
  }
}

const Kind& kindNamed(const std::string& name) {
  for (const Kind& k : pictureKinds())
    if (k.name == name) return k;
  // An unknown name throws, so a misspelt kind fails the test instead of using another row.
  throw std::invalid_argument(name);
}

TEST(PictureFile, APictureLackingOnlyItsEndMarkerGivesTheSamePixels) {
  for (const auto& [whole, cut] : {std::pair{"baseline_768x528", "missing_end_marker"},
                                   std::pair{"progressive", "progressive_missing_end_marker"}}) {
    SCOPED_TRACE(cut);
    std::string bytes[2] = {kindNamed(whole).bytes(), kindNamed(cut).bytes()};
    // Proves each cut kind is its whole picture less the last two bytes, so any difference in
    // pixels below comes from the missing end marker alone.
    ASSERT_EQ(bytes[0].substr(0, bytes[0].size() - 2), bytes[1]);
    std::string why;
    const auto a = decodePanelPicture(reinterpret_cast<const unsigned char*>(bytes[0].data()),
                                      bytes[0].size(), kPanelW, kPanelH, &why);
    const auto b = decodePanelPicture(reinterpret_cast<const unsigned char*>(bytes[1].data()),
                                      bytes[1].size(), kPanelW, kPanelH, &why);
    ASSERT_TRUE(a && b) << why;
    EXPECT_EQ(a->pixels, b->pixels);
  }
}

TEST(PictureFile, AFileReplacedByAnotherIsReadAgain) {
  PictureFolder folder;
  const std::string path = folder.file().string();
  PanelPictureFiles files(kPanelW, kPanelH);
  kindNamed("cut_mid_scan").make(folder.file());
  EXPECT_FALSE(files.load(path).picture);
  // A new file: another inode, size and time.
  fs::remove(folder.file());
  // The greyscale picture replaces the refused one under the same path; the load must read it
  // afresh rather than answer with the cached refusal.
  kindNamed("greyscale").make(folder.file());
  const auto shown = files.load(path);
  ASSERT_TRUE(shown.picture) << shown.refusal;
  EXPECT_FALSE(shown.fromCache);
  expectCovers(*shown.picture, kindNamed("greyscale").colour);
  fs::remove(folder.file());
  // With the file gone the loader looks again and answers as for the missing kind: no picture and
  // no refusal.
  const auto gone = files.load(path);
  EXPECT_FALSE(gone.fromCache);
  EXPECT_FALSE(gone.picture);
  EXPECT_EQ(gone.refusal, "");
}

}  // namespace
