// The documents and the scripts start the programs where the build puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docs/source_text.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

using docs_testing::readSource;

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

// Nothing is installed unannounced: the installer names what it installs,
// how much comes with it and how to remove exactly that (not a package it
// only upgrades, nor what --autoremove would take along), before apt-get
// installs it.
// apt-get, dpkg-query and sudo are stand-ins that note how they are called.
TEST(Scripts, TheInstallerSaysWhatItInstallsBeforeItDoes) {
  namespace fs = std::filesystem;
  testing::TempDir bin("mordavel-fake-apt");
  const auto fake = [&](const std::string& name, const std::string& body) {
    std::ofstream(bin.path() / name) << "#!/bin/sh\n" << body;
    fs::permissions(bin.path() / name, fs::perms::owner_all);
  };
  fake("dpkg-query", "exit 1\n");  // nothing is installed yet
  fake("sudo", "exec \"$@\"\n");
  fake("apt-get",
       "echo \"apt-get $*\"\n"
       "if [ \"$1\" = -s ]; then\n"
       "  echo 'Inst a (1.0 Debian:12 [amd64])'\n"
       "  echo 'Inst perl-base [5.36.0-7] (5.36.0-7+deb12u2 Debian:12 [amd64])'\n"
       "  echo 'Inst c (2.0 Debian:12 [all])'\n"
       "fi\n");
  testing::Command install({"bash", std::string(MORDAVEL_SOURCE_DIR) + "/tools/install-deps.sh",
                            "lintian", "xvfb"});
  install.env = {{"PATH", bin.path().string() + ":/usr/bin:/bin"}};
  const testing::Finished ran = testing::run(install);
  ASSERT_EQ(ran.status, 0) << ran.told();
  const std::string said =
      "Installing with apt-get: lintian xvfb (2 packages with what they need).\n"
      "To remove them again later: sudo apt-get remove a c\n";
  const std::size_t told = ran.out.find(said);
  const std::size_t installed =
      ran.out.find("install -y --no-install-recommends lintian xvfb\n");
  ASSERT_NE(told, std::string::npos) << ran.out;
  ASSERT_NE(installed, std::string::npos) << ran.out;
  EXPECT_LT(told, installed) << ran.out;
}

// Every script a player or contributor runs answers --help with its opening
// comment, its usage among it, and does nothing else: with only dirname and
// sed to be found on its PATH, anything more it tried would fail.
TEST(Scripts, AnswerHelpWithTheirUsageAndDoNothingElse) {
  namespace fs = std::filesystem;
  testing::TempDir bin("mordavel-help-path");
  for (const char* tool : {"dirname", "sed"})
    fs::create_symlink(fs::path("/usr/bin") / tool, bin.path() / tool);
  int scripts = 0;
  for (const char* folder : {"tools", "bench"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(MORDAVEL_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".sh") continue;
      const std::string name = std::string(folder) + "/" + entry.path().filename().string();
      // What is only sourced by the others has no line of its own to start it.
      if (readSource(name).rfind("#!", 0) != 0) continue;
      SCOPED_TRACE(name);
      ++scripts;
      testing::Command help({"/bin/bash", entry.path().string(), "--help"});
      help.env = {{"PATH", bin.path().string()}};
      const testing::Finished ran = testing::run(help);
      EXPECT_EQ(ran.status, 0) << ran.told();
      EXPECT_EQ(ran.err, "");
      EXPECT_NE(ran.out.find(entry.path().filename().string()), std::string::npos)
          << "no usage line naming the script:\n" << ran.out;
      EXPECT_EQ(ran.out.find("#!"), std::string::npos) << ran.out;
    }
  }
  EXPECT_GT(scripts, 0) << "no scripts found in tools/ or bench/";
}

}  // namespace
}  // namespace mordavel
