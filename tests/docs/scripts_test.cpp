// The documents and the scripts start the programs where the build puts them.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace mordavel {
namespace {

std::string readSource(const std::string& file) {
  std::ifstream in(std::string(MORDAVEL_SOURCE_DIR) + "/" + file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Mention {
  const char* file;
  const char* pattern;  // its group 1: a path inside a build folder
  const char* program;  // what the build makes there
};

TEST(Scripts, RunTheProgramsWhereTheBuildPutsThem) {
  const std::string build = std::string(MORDAVEL_BUILD_DIR) + "/";
  std::vector<Mention> mentions = {
      {"docs/terminal.md", R"re(\n\s+build-text/(\S+)\n)re", MORDAVEL_TEXT_BINARY},
      {"docs/testing.md", R"re(\n\s+build-core/(\S+)\s)re", MORDAVEL_CORE_TESTS},
      {"tools/play.sh", R"re(\ntext=build/(\S+)\n)re", MORDAVEL_TEXT_BINARY},
      {"tools/random-play-long.sh", R"re("\$build/([^"]+)" --gtest)re", MORDAVEL_CORE_TESTS},
      {"tools/crash-kept-game.sh", R"re("\$build/([^"]+)" --gtest)re", MORDAVEL_TEXT_TESTS},
      {"tools/fault-sweep.sh", R"re("\$build/([^"]+)"\n)re", MORDAVEL_FAULT_SWEEP_TESTS},
  };
#ifdef MORDAVEL_WINDOW_BINARY
  mentions.push_back({"tools/play.sh", R"re(\nwindow=build/(\S+)\n)re", MORDAVEL_WINDOW_BINARY});
  mentions.push_back({"README.md", R"re(runs as it is, from any folder: `build/([^`]+)`)re",
                      MORDAVEL_WINDOW_BINARY});
  mentions.push_back(
      {"tools/soak-window-tests.sh", R"re(-x "\$build/([^"]+)")re", MORDAVEL_FLTK_TESTS});
#endif
  for (const Mention& m : mentions) {
    SCOPED_TRACE(std::string(m.file) + ": " + m.pattern);
    const std::string text = readSource(m.file);
    const std::regex pattern(m.pattern);
    int found = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it, ++found)
      EXPECT_EQ(build + (*it)[1].str(), m.program);
    EXPECT_GT(found, 0) << "the pattern finds nothing in " << m.file;
  }
}

}  // namespace
}  // namespace mordavel
