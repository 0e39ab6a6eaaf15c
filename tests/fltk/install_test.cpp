// The installed game: `cmake --install` of this build into a scratch prefix,
// then the installed binary started from an unrelated empty folder.
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>

#include "fltk/harness.h"
#include "fltk/notice.h"

using namespace mordavel::window_testing;

namespace {

// Whether the picture covers the panel's four corners.
bool pictureShows(const Screenshot& shot) {
  // Looks only at the four corner pixels of kPicture, each one pixel in from the far edges; for
  // {404, 4, 384, 264} those are (404, 4), (787, 4), (404, 267) and (787, 267). If any one of them
  // matches the screenshot's background colour, the picture counts as missing.
  const Rect& p = kPicture;
  for (auto [x, y] : {std::pair{p.x, p.y}, std::pair{p.x + p.w - 1, p.y},
                      std::pair{p.x, p.y + p.h - 1}, std::pair{p.x + p.w - 1, p.y + p.h - 1}})
    if (shot.pixel(x, y) == shot.background()) return false;
  return true;
}

// One install for every test here.
class Installed : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The scratch prefix has to exist before prefix()
  // is called in the install command. The result is only stored here; each test checks it in
  // SetUp.
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<TempDir>();
    install_ = mordavel::testing::run(
        Command({"cmake", "--install", MORDAVEL_BUILD_DIR, "--prefix", prefix()}));
  }
  // Runs after the last test of the suite, and the installed tree goes with the scratch folder.
  static void TearDownTestSuite() { prefix_.reset(); }
  // Each test stops here, with cmake's output, if the shared install failed, so no test goes on to
  // look inside a broken prefix.
  void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.out << install_.told(); }

  static fs::path prefix() { return prefix_->path(); }
  static fs::path game() { return prefix() / "bin/mordavel"; }

 private:
  // Static, so every test of the suite shares the one prefix and the one install result.
  static inline std::unique_ptr<TempDir> prefix_;
  static inline Finished install_;
};

TEST_F(Installed, PutsTheGameItsDataLauncherAndIconsUnderThePrefix) {
  EXPECT_EQ(access(game().c_str(), X_OK), 0) << game();
  const fs::path source = MORDAVEL_SOURCE_DIR;
  // The data and the instructions where the game looks for them, unchanged.
  for (auto [data, folder] : {std::pair{"data/media/img/castle_entrance.jpg", "share/mordavel"},
                              std::pair{"Mordavel_Readme.pdf", "share/doc/mordavel"}}) {
    const fs::path installed = prefix() / folder / data;
    EXPECT_TRUE(fs::is_regular_file(installed)) << installed;
    // Compared byte for byte with the file in the source tree, so the install must copy the data
    // and the PDF unchanged.
    EXPECT_TRUE(readFile(installed) == readFile(source / data)) << installed << " differs";
  }
  EXPECT_TRUE(fs::is_regular_file(prefix() / "share/applications/mordavel.desktop"));
  // Every hicolor icon is as large as its folder says.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    // identify prints "%w %h", so the 48 folder's icon must print exactly "48 48".
    const std::string n = std::to_string(size);
    const fs::path icon = prefix() / ("share/icons/hicolor/" + n + "x" + n + "/apps/mordavel.png");
    const Finished identified =
        mordavel::testing::run(Command({"identify", "-format", "%w %h", icon}));
    EXPECT_EQ(identified.out, n + " " + n) << icon << ": " << identified.told();
  }
  const std::string entry = readFile(prefix() / "share/applications/mordavel.desktop");
  for (const char* line :
       {"Exec=mordavel\n", "Icon=mordavel\n", "Categories=Game;AdventureGame;\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line << "missing from\n" << entry;
}

// What Debian asks of every package's documents, kept by every install.
TEST_F(Installed, CompressesTheManualPagesAndKeepsTheLicenceInAMachineReadableCopyright) {
  const fs::path source = MORDAVEL_SOURCE_DIR;
  for (const char* page : {"mordavel.6", "mordavel-text.6"}) {
    const fs::path installed = prefix() / "share/man/man6" / (std::string(page) + ".gz");
    // Each page is decompressed from its .gz under man6 and must equal its source in docs/
    // exactly.
    EXPECT_EQ(run({"gzip", "-dc", installed}), readFile(source / "docs" / page)) << installed;
  }

  const fs::path docs = prefix() / "share/doc/mordavel";
  const std::string copyright = readFile(docs / "copyright");
  // rfind(…, 0) == 0 holds only when the file starts with the Format line.
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u)
      << copyright;
  // The licence's text, word for word, as the copyright format indents it.
  const std::string licence = readFile(source / "LICENSE");
  // The licence is taken from its permission sentence onward. Each line is indented by one space,
  // and an empty line becomes " .", so "a\n\nb" turns into " a\n .\n b\n" under "License: Expat".
  std::istringstream lines(licence.substr(licence.find("Permission is hereby granted")));
  std::string indented = "License: Expat\n";
  for (std::string line; std::getline(lines, line);) indented += line.empty() ? " .\n" : " " + line + "\n";
  EXPECT_NE(copyright.find(indented), std::string::npos) << copyright;
  EXPECT_FALSE(fs::exists(docs / "LICENSE")) << "the licence is in the copyright file already";

  const std::string changelog = run({"gzip", "-dc", docs / "changelog.Debian.gz"});
  // The changelog must open with the package name and this build's version, followed by a dash
  // (the start of a revision).
  EXPECT_EQ(changelog.rfind(std::string("mordavel (") + MORDAVEL_VERSION + "-", 0), 0u) << changelog;
}

// Software centres read the metainfo file; appstreamcli checks it as they
// would, without the network.
TEST_F(Installed, TellsSoftwareCentresAboutTheGameAndItsLauncher) {
  const fs::path metainfo = prefix() / "share/metainfo/org.example.mordavel.metainfo.xml";
  ASSERT_TRUE(fs::is_regular_file(metainfo)) << metainfo;
  const Finished validation = mordavel::testing::run(
      Command({"appstreamcli", "validate", "--no-net", "--pedantic", metainfo}));
  EXPECT_EQ(validation.status, 0) << validation.out << validation.told();

  const std::string xml = readFile(metainfo);
  std::smatch found;
  // The desktop id named as launchable must be a real file among the installed launchers.
  ASSERT_TRUE(std::regex_search(
      xml, found, std::regex("<launchable type=\"desktop-id\">([^<]+)</launchable>")));
  EXPECT_TRUE(fs::is_regular_file(prefix() / "share/applications" / found[1].str())) << found[1];
  EXPECT_NE(xml.find(std::string("<release version=\"") + MORDAVEL_VERSION + "\""),
            std::string::npos)
      << "no release " << MORDAVEL_VERSION;
  const std::regex binary("<binary>([^<]+)</binary>");
  // Every <binary> that the metainfo names must be an executable in the prefix's bin folder.
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), binary); it != std::sregex_iterator();
       ++it)
    EXPECT_EQ(access((prefix() / "bin" / (*it)[1].str()).c_str(), X_OK), 0) << (*it)[1];
}

TEST_F(Installed, FromAnyFolderShowsThePictureAndOpensTheInstructionsFoundThere) {
  // A document of the player's own in the working folder still wins.
  struct Case {
    const char* name;
    bool ownDocument;
  };
  // The same check runs twice: once from an empty folder, and once from a folder that holds its
  // own document.
  for (const Case& c : {Case{"empty_folder", false}, Case{"own_document", true}}) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    // The game only passes the path on to the opener, so a one-line file with a PDF header is
    // enough.
    if (c.ownDocument) std::ofstream(folder.path() / "Mordavel_Readme.pdf") << "%PDF-1.4\n";
    // The document the opener must receive is the folder's own when there is one, and otherwise
    // the installed one.
    const fs::path document = c.ownDocument ? folder.path() / "Mordavel_Readme.pdf"
                                            : prefix() / "share/doc/mordavel/Mordavel_Readme.pdf";

    RunningGame running(RunningGame::Setup().in(folder.path()).program(game()));
    ASSERT_FALSE(running.window.empty()) << running.output();
    const Screenshot shot(running.window, std::string("installed_") + c.name);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(pictureShows(shot)) << shot.path();

    running.press(kInstructions);
    const std::string expected = "call: [" + document.string() + "]\n";
    // The fake opener logs one "call: [path]" line per call, so this waits for exactly one call
    // with the expected path.
    EXPECT_TRUE(waitFor([&] { return running.opened() == expected; })) << running.opened();
    EXPECT_EQ(running.close(), 0);
  }
}

// The terminal game prints the instructions as plain text, typeset from the
// same source as the PDF and installed beside it.
TEST_F(Installed, TheTerminalGameFromAnyFolderPrintsTheInstalledInstructions) {
  const fs::path docs = prefix() / "share/doc/mordavel";
  const std::string text = readFile(docs / "Mordavel_Readme.txt");
  EXPECT_EQ(text, readFile(fs::path(MORDAVEL_BUILD_DIR) / "Mordavel_Readme.txt"));
  EXPECT_NE(text.find("Instructions for the wanderer"), std::string::npos) << text;

  TempDir folder;
  // The terminal game runs with a fixed seed, a home of its own under the scratch folder, and no
  // display to find. It is fed "h" followed by a newline.
  Command game({prefix() / "bin/mordavel-text", "--seed", "5"});
  game.cwd = folder.path();
  game.env = mordavel::testing::homeEnvironment(folder.path());
  game.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  const Finished played = mordavel::testing::run(game, "h\n");
  EXPECT_EQ(played.status, 0) << played.told();
  const std::string& out = played.out;
  const std::string expected =
      text + "Instructions: " + (docs / "Mordavel_Readme.pdf").string() + "\n";
  // Only the tail of the output is compared: the whole instructions text, followed by the line
  // naming the installed PDF. std::min keeps substr in range when the output is shorter than
  // expected, and the comparison then simply fails.
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), expected.size())), expected) << out;
}

TEST_F(Installed, TheWindowHasTheClassItsLauncherNamesAndAnIcon) {
  const std::string entry = readFile(prefix() / "share/applications/mordavel.desktop");
  std::smatch wmClass;
  // This captures the class the launcher promises, which the window's WM_CLASS must list in
  // quotes.
  ASSERT_TRUE(std::regex_search(entry, wmClass, std::regex("\nStartupWMClass=(.+)\n"))) << entry;

  TempDir folder;
  RunningGame running(RunningGame::Setup().in(folder.path()).program(game()));
  ASSERT_FALSE(running.window.empty()) << running.output();
  const std::string classes = run({"xprop", "-id", running.window, "WM_CLASS"});
  EXPECT_NE(classes.find("\"" + wmClass[1].str() + "\""), std::string::npos) << classes;
  // _NET_WM_ICON: width, height, then the pixels (0xAARRGGBB) of each size
  // in turn; each is the installed PNG of its size, pixel for pixel.
  std::string property = run({"xprop", "-id", running.window, "-notype", "32c", "_NET_WM_ICON"});
  // xprop prints "_NET_WM_ICON = w, h, p, p, …". With the commas turned into spaces, the stream
  // reads the name, the "=" and then plain numbers.
  std::replace(property.begin(), property.end(), ',', ' ');
  std::istringstream icon(property);
  std::string name, equals;
  icon >> name >> equals;
  ASSERT_EQ(name, "_NET_WM_ICON") << property.substr(0, 200);
  std::vector<long> sides;
  // Reads one width and height pair per icon size, and ends when the stream runs out after the
  // last size.
  for (long width = 0, height = 0; icon >> width >> height;) {
    ASSERT_EQ(width, height);
    sides.push_back(width);
    const std::string n = std::to_string(width);
    const std::string rgba =
        run({"convert", prefix() / ("share/icons/hicolor/" + n + "x" + n + "/apps/mordavel.png"),
             "-depth", "8", "RGBA:-"});
    // convert writes four bytes per pixel, so the 16 icon must give 16 × 16 × 4 = 1024 bytes.
    ASSERT_EQ(rgba.size(), std::size_t(width * height * 4)) << "no installed icon of " << n;
    long mismatched = 0;
    for (long i = 0; i < width * height; ++i) {
      unsigned long pixel = 0;
      ASSERT_TRUE(icon >> pixel) << "the " << n << " icon is cut short";
      const auto byte = [&](int k) { return static_cast<unsigned long>(static_cast<unsigned char>(rgba[4 * i + k])); };
      // Repacks the PNG's RGBA bytes into the property's ARGB order: bytes 0x10 0x20 0x30 0xFF
      // become 0xFF102030.
      mismatched += pixel != (byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2));
    }
    EXPECT_EQ(mismatched, 0) << "pixels of the " << n << " icon differ from its PNG";
  }
  // The sizes must come in exactly this order: 16, 32, 48 and 64. The other installed sizes must
  // not appear in the property.
  EXPECT_EQ(sides, (std::vector<long>{16, 32, 48, 64}));
  EXPECT_EQ(running.close(), 0);
}

// A game that was never installed, started from another folder: from its
// build folder it finds the picture and the instructions in the source
// tree it was built from; a copy with neither beside it names every place
// it looked, and shows the instructions it was built with.
TEST(UninstalledGame, FromItsBuildFolderFindsItsFilesInItsSourceTree) {
  TempDir folder;
  // With no program given, the setup starts the game from the build folder, but the working folder
  // here is empty.
  RunningGame running(RunningGame::Setup().in(folder.path()));
  ASSERT_FALSE(running.window.empty());
  const Screenshot shot(running.window, "uninstalled_elsewhere");
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(pictureShows(shot)) << shot.path();
  running.press(kInstructions);
  // The game must find the instructions in the source tree it was built from.
  const std::string expected = "call: [" MORDAVEL_SOURCE_DIR "/Mordavel_Readme.pdf]\n";
  EXPECT_TRUE(waitFor([&] { return running.opened() == expected; })) << running.opened();
  EXPECT_EQ(running.close(), 0);
  // Finding every file means nothing is written to stdout or stderr.
  EXPECT_EQ(running.output(), "");
}

TEST(UninstalledGame, WithoutItsFilesNamesWhereItLookedAndStillShowsTheInstructions) {
  TempDir folder, away;
  // The copy sits in a bin folder, so the places it looks for its data lie under away/share, where
  // there is nothing.
  fs::create_directories(away.path() / "bin");
  const fs::path copy = away.path() / "bin/mordavel";
  fs::copy_file(MORDAVEL_BINARY, copy);
  RunningGame running(RunningGame::Setup().in(folder.path()).program(copy));
  ASSERT_FALSE(running.window.empty());
  const std::string before = running.story();
  running.press(kInstructions);
  // The working folder is resolved with fs::canonical before it goes into the expected message.
  const fs::path here = fs::canonical(folder.path());
  const std::string document = "Mordavel_Readme.pdf was not found; looked for it as " +
                               (here / "Mordavel_Readme.pdf").string() + " and " +
                               (away.path() / "share/doc/mordavel/Mordavel_Readme.pdf").string() +
                               ".";
  // The notice must give both the places searched and the instructions text itself.
  EXPECT_TRUE(noticeTells({document, "Instructions for the wanderer"}, kInstructionsNotice));
  EXPECT_EQ(running.opened(), "");
  // The missing document leaves the story as it was.
  EXPECT_EQ(running.story(), before);
  EXPECT_EQ(running.close(), 0);
  const std::string picture = "data/media/img/castle_entrance.jpg";
  // The missing picture and the missing document each add one "mordavel: " line, in that order.
  EXPECT_EQ(running.output(),
            "mordavel: " + picture + " was not found; looked for it as " +
                (here / picture).string() + " and " +
                (away.path() / "share/mordavel" / picture).string() + ".\nmordavel: " + document +
                "\n");
}

}  // namespace
