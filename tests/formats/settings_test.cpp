// The window's settings file: what it keeps, and what it makes of a file it
// cannot use.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "stores/failing_calls.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "formats/settings.h"
#include "session/kept_settings.h"
#include "stores/file_store.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

// placed is set, so the encoded file carries a window line. A WindowSettings left unplaced, such
// as zoomOnly below, writes only its zoom and reads back as unplaced.
WindowSettings placedAt(int zoom, int x, int y, int w, int h) {
  WindowSettings s;
  s.zoomStep = zoom;
  s.placed = true;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  return s;
}

TEST(Settings, AreWrittenAsAShortFileAPlayerCanReadAndReadBackAsWritten) {
  testing::TempDir home("mordavel-settings");
  // The settings folder, config/mordavel, does not exist inside the fresh temp dir, so the
  // successful write below must create it.
  FileStore files("", "", (home.path() / "config" / "mordavel").string());
  const KeptSettings file(files);
  std::string complaint, error;
  // With no file there, read yields no value and leaves complaint empty, so a first run is not
  // reported as a fault.
  EXPECT_FALSE(file.read(complaint).has_value());
  EXPECT_EQ(complaint, "");

  // The negative y checks that each offset follows a plus sign even when negative, giving +-5.
  const WindowSettings s = placedAt(2, 120, -5, 900, 700);
  ASSERT_TRUE(file.write(s, error)) << error;
  std::ifstream in(files.where(Store::Item::Settings));
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text,
            "# Mordavel's window as it was last left; delete this file to start afresh.\n"
            "mordavel settings 1\nzoom 2\nwindow 900x700+120+-5\n");
  // Masking with perms::all compares only the permission bits: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(fs::status(files.where(Store::Item::Settings)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(file.read(complaint), s);
  EXPECT_EQ(complaint, "");

  WindowSettings zoomOnly;
  zoomOnly.zoomStep = 1;
  ASSERT_TRUE(file.write(zoomOnly, error)) << error;
  EXPECT_EQ(file.read(complaint), zoomOnly);
}

TEST(Settings, KeepTheLookThePlayerChoseAndWithoutOneFollowTheDesktop) {
  using Look = WindowSettings::Look;
  const std::pair<Look, std::string> looks[] = {
      {Look::Dark, "look dark\n"}, {Look::Light, "look light\n"}, {Look::Desktop, ""}};
  for (const auto& [look, line] : looks) {
    WindowSettings s = placedAt(1, 10, 20, 900, 700);
    s.look = look;
    const std::string text = encodeSettings(s);
    // Takes the text from the window line on, showing the look line, when present, comes straight
    // after it.
    EXPECT_EQ(text.substr(text.find("\nwindow ") + 1), "window 900x700+10+20\n" + line);
    WindowSettings back;
    std::string why;
    ASSERT_TRUE(decodeSettings(text, back, why)) << why;
    EXPECT_EQ(back, s) << text;
    // back starts as a default WindowSettings, so this rules out a decode that left it untouched
    // passing the equality above.
    EXPECT_NE(back, WindowSettings{}) << text;
  }
  // A file from before the look was kept follows the desktop.
  WindowSettings old;
  std::string why;
  ASSERT_TRUE(decodeSettings("mordavel settings 1\nzoom 2\nwindow 900x700+120+80\n", old, why));
  EXPECT_EQ(old.look, Look::Desktop);
  EXPECT_EQ(old, placedAt(2, 120, 80, 900, 700));
}

TEST(Settings, AFileThatCannotBeUsedIsNotUsedAndIsMovedAsideWithTheReason) {
  // Each pair is a file's bytes and the reason its complaint must give. The NUL case takes an
  // explicit length of 28 (20 + 6 + NUL + newline) so the NUL is kept. A NUL, or a CR left after
  // the line end is stripped, shows as ? in the quoted line. A repeated zoom or look line is
  // refused by quoting the second one.
  const std::pair<std::string, std::string> bad[] = {
      {"", "it is not a settings file"},
      {"zoom 2\n", "it is not a settings file"},
      {"mordavel settings 2\nzoom 2\n", "it was written by a newer version"},
      {"mordavel settings 1\nzoom 2", "its last line is cut short"},
      {"mordavel settings 1\nzoom 99\n", "it has a line that cannot be used: zoom 99"},
      {"mordavel settings 1\nzoom -1\n", "it has a line that cannot be used: zoom -1"},
      {"mordavel settings 1\nzoom 1\nzoom 2\n", "it has a line that cannot be used: zoom 2"},
      {"mordavel settings 1\nwindow 900x700\n",
       "it has a line that cannot be used: window 900x700"},
      {"mordavel settings 1\nwindow 0x700+0+0\n",
       "it has a line that cannot be used: window 0x700+0+0"},
      {"mordavel settings 1\nwindow 99999x700+0+0\n",
       "it has a line that cannot be used: window 99999x700+0+0"},
      {"mordavel settings 1\ncolour red\n", "it has a line that cannot be used: colour red"},
      {"mordavel settings 1\nlook grey\n", "it has a line that cannot be used: look grey"},
      {"mordavel settings 1\nlook dark\nlook light\n",
       "it has a line that cannot be used: look light"},
      {std::string("mordavel settings 1\nzoom 1\0\n", 28),
       "it has a line that cannot be used: zoom 1?"},
      // CR LF line ends are read, and what is wrong in them is still said.
      {"mordavel settings 2\r\nzoom 2\r\n", "it was written by a newer version"},
      {"mordavel settings 1\r\nzoom 2\r", "its last line is cut short"},
      {"mordavel settings 1\r\nzoom 2\r\r\n", "it has a line that cannot be used: zoom 2?"},
      {"mordavel settings 1\r\nzoom\r2\r\n", "it has a line that cannot be used: zoom?2"},
  };
  for (const auto& [text, why] : bad) {
    // Each case gets its own folder, so one case's moved-aside file cannot meet the next.
    testing::TempDir home("mordavel-settings");
    FileStore files("", "", home.path().string());
  const KeptSettings file(files);
    // Binary mode writes CR and NUL bytes as given, with no line-end translation.
    std::ofstream(files.where(Store::Item::Settings), std::ios::binary) << text;
    std::string complaint;
    EXPECT_FALSE(file.read(complaint).has_value()) << text;
    // rfind at position 0 returning 0 means the complaint begins with this text.
    EXPECT_EQ(complaint.rfind("the settings in " + files.where(Store::Item::Settings) + " were not used (" + why + ")", 0),
              0u)
        << complaint;
    // Only the .broken- prefix of the moved-aside name is checked; whatever follows it is not.
    EXPECT_NE(complaint.find("; the file is now " + files.where(Store::Item::Settings) + ".broken-"), std::string::npos)
        << complaint;
    // The bad file no longer stands at the settings path.
    EXPECT_FALSE(fs::exists(files.where(Store::Item::Settings)));
  }
}

TEST(Settings, ABadFileThatCannotBeMovedAsideIsToldAndNothingIsWrittenOverIt) {
  testing::TempDir home("mordavel-settings");
  FileStore files("", "", home.path().string());
  const KeptSettings file(files);
  const std::string path = files.where(Store::Item::Settings);
  std::ofstream(path, std::ios::binary) << "not settings at all\n";
  std::string complaint, error;
  {
    // Only inside this scope does renameNoReplace fail with EIO, whose system text appears in the
    // complaint.
    testing::FailingCalls failing("renameNoReplace", EIO);
    EXPECT_FALSE(file.read(complaint).has_value());
  }
  EXPECT_EQ(complaint, "the settings in " + path +
                           " were not used (it is not a settings file); the file could not be "
                           "moved aside (Input/output error), so the settings will not be kept");
  // The unusable file still stands at the path, so the write refuses to replace it and its bytes
  // stay as they were.
  EXPECT_FALSE(file.write(placedAt(3, 10, 20, 800, 600), error));
  EXPECT_EQ(error, "the settings file that could not be used is in the way");
  EXPECT_EQ(testing::readAll(path), "not settings at all\n");
}

TEST(Settings, AFileEditedElsewhereIsReadWhateverItsLineEnds) {
  // The third case mixes CR LF and LF and puts a comment and a blank line before the header.
  const std::string cases[] = {
      "mordavel settings 1\nzoom 3\nwindow 800x600+10+20\n",
      "mordavel settings 1\r\nzoom 3\r\nwindow 800x600+10+20\r\n",
      "# kept on a stick\r\n\r\nmordavel settings 1\r\nzoom 3\nwindow 800x600+10+20\r\n",
  };
  for (const std::string& text : cases) {
    WindowSettings read;
    std::string why;
    EXPECT_TRUE(decodeSettings(text, read, why)) << text << ": " << why;
    EXPECT_EQ(read, placedAt(3, 10, 20, 800, 600)) << text;
  }
}

TEST(Settings, AFolderOrAHugeFileInTheirPlaceIsNeitherReadNorFatal) {
  testing::TempDir home("mordavel-settings");
  FileStore files("", "", home.path().string());
  const KeptSettings file(files);
  std::string complaint;
  fs::create_directory(files.where(Store::Item::Settings));
  EXPECT_FALSE(file.read(complaint).has_value());
  EXPECT_NE(complaint.find("(it is a folder)"), std::string::npos) << complaint;

  // Writing a file here relies on the read above having moved the folder out of the way.
  std::ofstream(files.where(Store::Item::Settings)) << "mordavel settings 1\n";
  // 1 << 33 is 8589934592 bytes, far past any settings file, so it is refused by its size.
  fs::resize_file(files.where(Store::Item::Settings), std::uintmax_t{1} << 33);
  complaint.clear();
  EXPECT_FALSE(file.read(complaint).has_value());
  EXPECT_NE(complaint.find("(it is too large)"), std::string::npos) << complaint;
}

TEST(Settings, UnderAFileWhereAFolderShouldBeNoneAreReadAndWritingSaysWhy) {
  // The settings' own folder a file, or the one above it.
  const std::pair<const char*, std::string> cases[] = {
      {"config/mordavel", " is not a folder"},
      {"config", ": Not a directory"},
  };
  // A file at config/mordavel gives the store's own " is not a folder". A file at config makes the
  // system report "Not a directory".
  for (const auto& [inTheWay, why] : cases) {
    testing::TempDir home("mordavel-settings");
    const fs::path folder = home.path() / "config" / "mordavel";
    // The parent of config is home itself; the parent of config/mordavel is config.
    fs::create_directories((home.path() / inTheWay).parent_path());
    std::ofstream(home.path() / inTheWay) << "a file\n";
    FileStore files("", "", folder.string());
  const KeptSettings file(files);
    std::string complaint, error;
    EXPECT_FALSE(file.read(complaint).has_value()) << inTheWay;
    // No settings file can lie under a file, so the read reports nothing rather than a bad file.
    EXPECT_EQ(complaint, "") << inTheWay;
    EXPECT_FALSE(file.write(placedAt(1, 0, 0, 800, 600), error));
    EXPECT_NE(error.find(folder.string() + why), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace mordavel
