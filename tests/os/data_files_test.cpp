// The game's files are found in the working folder first, then in the one
// folder after it: the install beside the program, or for a program in its
// build folder the source tree; a file found nowhere names every place
// looked.
#include "os/data_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

// Runs the test in `folder`, and goes back after.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

TEST(DataFiles, TheFolderAfterTheWorkingFolderIsTheInstallOrForABuildTheSources) {
  testing::TempDir tree("mordavel-files");
  const fs::path source = tree.path() / "src", build = tree.path() / "src/build";
  fs::create_directories(build / "ui/fltk");
  struct Case {
    const char* what;
    std::string executable;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"in its build folder", (build / "ui/fltk/mordavel").string(), source.string()},
      {"installed", "/opt/games/bin/mordavel", "/opt/games/share/doc/mordavel"},
      {"installed beside a build", (tree.path() / "src/build-other/mordavel").string(),
       (tree.path() / "src/share/doc/mordavel").string()},
      {"nowhere known", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(folderAfterWorkingFolder(c.executable, build.string(), source.string(),
                                       "../share/doc/mordavel"),
              c.expected);
  }
}

TEST(DataFiles, TheWorkingFolderComesFirstThenTheFolderAfterIt) {
  testing::TempDir here("mordavel-here"), there("mordavel-there");
  const std::string name = "data/media/img/castle_entrance.jpg";
  const fs::path mine = fs::canonical(here.path()) / name, theirs = there.path() / name;
  InFolder in(here.path());

  FoundFile nowhere = findIn(name, {there.path().string()});
  EXPECT_FALSE(nowhere.found);
  EXPECT_EQ(nowhere.path, mine.string());
  EXPECT_EQ(nowhere.looked, (std::vector<std::string>{mine.string(), theirs.string()}));
  EXPECT_EQ(notFoundText("castle_entrance.jpg", nowhere),
            "castle_entrance.jpg was not found; looked for it as " + mine.string() + " and " +
                theirs.string() + ".");

  touch(theirs);
  FoundFile installed = findIn(name, {there.path().string()});
  EXPECT_TRUE(installed.found);
  EXPECT_EQ(installed.path, theirs.string());

  touch(mine);
  FoundFile own = findIn(name, {there.path().string()});
  EXPECT_TRUE(own.found);
  EXPECT_EQ(own.path, mine.string());
  EXPECT_EQ(own.looked, std::vector<std::string>{mine.string()});
}

// This very test program lies in its build folder: the game's files come
// from the source tree it was built from, whatever folder it runs in.
TEST(DataFiles, AProgramInItsBuildFolderFindsTheFilesOfItsSourceTree) {
  testing::TempDir elsewhere("mordavel-elsewhere");
  InFolder in(elsewhere.path());
  const FoundFile picture = findDataFile("data/media/img/castle_entrance.jpg");
  EXPECT_TRUE(picture.found);
  EXPECT_TRUE(fs::equivalent(picture.path,
                             fs::path(MORDAVEL_SOURCE_DIR) / "data/media/img/castle_entrance.jpg"));
  const FoundFile document = findDocument("Mordavel_Readme.pdf");
  EXPECT_TRUE(document.found);
  EXPECT_TRUE(fs::equivalent(document.path, fs::path(MORDAVEL_SOURCE_DIR) / "Mordavel_Readme.pdf"));
}

}  // namespace
}  // namespace mordavel
