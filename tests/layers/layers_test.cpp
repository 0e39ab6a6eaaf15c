// The tree's layers: the core includes nothing outside itself, and around
// it no folder includes one above it. Each folder may include only what
// its row allows, and every row holds all that the folders it allows
// allow, so a direct include is all there is to check.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace mordavel {
namespace {

namespace fs = std::filesystem;

const std::set<std::string> kCore = {"app", "castle", "catalogue", "entities", "holdings", "ui"};

std::set<std::string> with(std::set<std::string> below, std::initializer_list<const char*> more) {
  below.insert(more.begin(), more.end());
  return below;
}

// Where each folder stands: the folders it may include (its own among them).
const std::map<std::string, std::set<std::string>>& layers() {
  static const auto table = [] {
    std::map<std::string, std::set<std::string>> t;
    for (const std::string& folder : kCore) t[folder] = kCore;
    t["formats"] = {"formats"};
    t["picture"] = {"picture"};
    t["keep"] = with(with(kCore, {"keep"}), {"formats"});
    t["session"] = with(t["keep"], {"session"});
    t["os"] = {"os", "formats"};
    t["stores"] = with(with(t["session"], {"stores"}), {"os"});
    t["ui/text"] = with(t["stores"], {"ui/text", "docs"});
    t["ui/fltk"] = with(with(t["stores"], {"ui/fltk", "docs"}), {"picture"});
    t["ui/web"] = with(t["session"], {"ui/web"});
    return t;
  }();
  return table;
}

// The folder a path in the tree belongs to: a front end's, or its top one.
std::string folderOf(const std::string& path) {
  for (const char* frontEnd : {"ui/fltk/", "ui/text/", "ui/web/"})
    if (path.rfind(frontEnd, 0) == 0) return std::string(frontEnd, std::strlen(frontEnd) - 1);
  return path.substr(0, path.find('/'));
}

TEST(Layers, NoFolderIncludesOneAboveIt) {
  const fs::path source = MORDAVEL_SOURCE_DIR;
  const std::regex include(R"re(#include "([^"]+)")re");
  int files = 0;
  for (const auto& [folder, allowed] : layers()) {
    for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
      const std::string name = fs::relative(entry.path(), source).generic_string();
      const std::string ext = entry.path().extension().string();
      if (folderOf(name) != folder || (ext != ".h" && ext != ".cpp")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string code = text.str();
      for (std::sregex_iterator m(code.begin(), code.end(), include), end; m != end; ++m) {
        const std::string target = folderOf((*m)[1]);
        // A name without a folder is one the build makes (the version).
        if (target == (*m)[1].str()) continue;
        EXPECT_TRUE(allowed.count(target))
            << name << " includes " << (*m)[1] << ": " << folder << " may not include " << target;
      }
    }
  }
  // Every layered folder was read.
  EXPECT_GT(files, 100);
}

TEST(Layers, TheSessionKnowsNoSystemNoWindowAndNoBrowser) {
  const fs::path session = fs::path(MORDAVEL_SOURCE_DIR) / "session";
  const std::regex system(
      R"re(#include <(unistd|fcntl|dirent|poll|signal|sys/[a-z]+|FL/[A-Za-z_]+|emscripten/[a-z]+)\.[hH]>)re");
  for (const auto& entry : fs::directory_iterator(session)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string code = text.str();
    std::smatch found;
    EXPECT_FALSE(std::regex_search(code, found, system))
        << entry.path().filename() << " includes " << found.str();
  }
}

}  // namespace
}  // namespace mordavel
