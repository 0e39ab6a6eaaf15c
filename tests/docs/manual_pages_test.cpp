// Each manual page's OPTIONS tell the same options as its program's --help.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

using Options = std::set<std::string>;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's --help, run in a home of its own, with no display.
testing::Finished helpOf(const std::string& program) {
  testing::TempDir home("mordavel-docs");
  testing::Command command({program, "--help"});
  command.env = testing::homeEnvironment(home.path().string());
  command.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  command.cwd = home.path().string();
  return testing::run(command);
}

// The options named in a line: -x and --long-name.
Options optionsIn(const std::string& text) {
  Options found;
  static const std::regex option("(^|[^A-Za-z0-9-])(--?[A-Za-z][A-Za-z-]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator();
       ++it)
    found.insert((*it)[2]);
  return found;
}

// --help's "Options:" block: lines that start with an option, up to the
// first gap of two spaces that leads to the description.
Options helpOptions(const std::string& help) {
  Options found;
  std::istringstream lines(help.substr(std::min(help.size(), help.find("\nOptions:\n"))));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  for (; std::getline(lines, line) && !line.empty();) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] != '-') continue;
    const Options named = optionsIn(line.substr(start, line.find("  ", start) - start));
    found.insert(named.begin(), named.end());
  }
  return found;
}

// The page's OPTIONS section: the tag line after each .TP.
Options pageOptions(const std::string& page) {
  Options found;
  std::istringstream lines(page);
  bool inOptions = false, tagNext = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (tagNext) {
      const std::string plain = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      const Options named = optionsIn(plain);
      found.insert(named.begin(), named.end());
    }
    tagNext = line == ".TP";
  }
  return found;
}

struct Page {
  const char* page;
  const char* program;
};

TEST(ManualPages, ListTheOptionsTheirProgramsHelpLists) {
  std::vector<Page> pages = {{"mordavel-text.6", MORDAVEL_TEXT_BINARY}};
#ifdef MORDAVEL_WINDOW_BINARY
  pages.push_back({"mordavel.6", MORDAVEL_WINDOW_BINARY});
#endif
  for (const Page& p : pages) {
    SCOPED_TRACE(p.page);
    const testing::Finished ran = helpOf(p.program);
    ASSERT_EQ(ran.status, 0) << ran.told();
    const std::string& help = ran.out;
    const Options fromHelp = helpOptions(help);
    EXPECT_FALSE(fromHelp.empty()) << "no options found in\n" << help;
    EXPECT_EQ(pageOptions(readFile(std::string(MORDAVEL_SOURCE_DIR) + "/docs/" + p.page)), fromHelp)
        << help;
  }
}

}  // namespace
}  // namespace mordavel
