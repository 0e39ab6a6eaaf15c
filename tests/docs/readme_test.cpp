// The README is the players' page; what builders need lies in docs/, one
// link away, and every link leads somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = MORDAVEL_SOURCE_DIR;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Markdown files a reader of the README can reach.
std::set<fs::path> documents() {
  std::set<fs::path> found = {kSource / "README.md"};
  for (const auto& entry : fs::directory_iterator(kSource / "docs"))
    if (entry.path().extension() == ".md") found.insert(entry.path());
  return found;
}

// The targets of a file's relative links and pictures, [text](target).
std::set<std::string> linksIn(const std::string& text) {
  std::set<std::string> found;
  static const std::regex link(R"re(\]\(([^)#\s]+)(#[^)]*)?\))re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
       ++it) {
    const std::string target = (*it)[1];
    if (target.find("://") == std::string::npos) found.insert(target);
  }
  return found;
}

TEST(Readme, StaysShortEnoughForAPlayer) {
  const std::string text = readFile(kSource / "README.md");
  ASSERT_FALSE(text.empty());
  const auto lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_LE(lines, 150) << "README.md has " << lines << " lines; builders' matters go to docs/";
}

TEST(Readme, EveryLinkLeadsToAFile) {
  for (const fs::path& document : documents()) {
    for (const std::string& target : linksIn(readFile(document))) {
      const fs::path to = document.parent_path() / target;
      EXPECT_TRUE(fs::exists(to)) << document.lexically_relative(kSource).string() << " links to "
                                  << target << ", which is not there";
    }
  }
}

TEST(Readme, TheDocsIndexLinksEveryDocument) {
  const std::set<std::string> linked = linksIn(readFile(kSource / "docs/README.md"));
  EXPECT_TRUE(linksIn(readFile(kSource / "README.md")).count("docs/README.md"));
  for (const fs::path& document : documents()) {
    if (document.parent_path() != kSource / "docs" || document.filename() == "README.md") continue;
    EXPECT_TRUE(linked.count(document.filename().string()))
        << "docs/README.md does not list " << document.filename();
  }
}

// The package installs a README of its own for players: it links to no
// file of the source tree, and every path it names under /usr/share is one
// the install puts there.
TEST(Readme, TheInstalledOneNamesOnlyWhatIsInstalled) {
  const std::string text = readFile(kSource / "packaging/README.md");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(linksIn(text), std::set<std::string>{}) << "links that lead nowhere once installed";
  EXPECT_EQ(text.find("tools/"), std::string::npos) << "a source tree's script, which is not there";

  testing::TempDir prefix("mordavel-installed-readme");
  testing::Command install({"cmake", "--install", MORDAVEL_BUILD_DIR, "--prefix", prefix.path().string()});
  const testing::Finished installed = testing::run(install);
  ASSERT_EQ(installed.status, 0) << installed.out << installed.told();
  EXPECT_EQ(readFile(prefix.path() / "share/doc/mordavel/README.md"), text);
  static const std::regex named(R"re(`/usr/(share/[^`]+)`)re");
  int paths = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator();
       ++it, ++paths)
    EXPECT_TRUE(fs::exists(prefix.path() / (*it)[1].str())) << (*it)[0] << " is not installed";
  EXPECT_GT(paths, 0) << "the installed README names no installed document";
}

}  // namespace
}  // namespace mordavel
