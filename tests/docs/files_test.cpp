// Every file and folder the game makes is named where a player looks for
// them: the README's table and the FILES of both manual pages. The terminal
// game is played in a home of its own through a game, a new game, a game
// over and a kept game that cannot be read, and what it left is listed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "docs/source_text.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "text/seeded_moves.h"

namespace mordavel {
namespace {

using docs_testing::readSource;
using docs_testing::section;

namespace fs = std::filesystem;

// A manual page's text with troff's minus signs as the hyphens they print.
std::string plainHyphens(std::string text) {
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Whether name stands in text whole: "lock" is not named by "scores.lock".
bool named(const std::string& text, const std::string& name) {
  const auto partOfName = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
  };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if ((at == 0 || !partOfName(text[at - 1])) &&
        (after == text.size() || !partOfName(text[after]) || name.back() == '-'))
      return true;
  }
  return false;
}

// What stands in a mordavel folder, as the documents name it: a file by its
// path in the folder, a backup folder by its name and a slash, a folder
// moved aside by its name up to its time stamp ("game.broken-").
std::set<std::string> madeIn(const fs::path& folder) {
  std::set<std::string> made;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), folder).generic_string();
    if (const std::size_t broken = name.find(".broken-"); broken != std::string::npos) {
      made.insert(name.substr(0, broken + 8));
      it.disable_recursion_pending();
    } else if (name == "backup") {
      made.insert("backup/");
      it.disable_recursion_pending();
    } else if (!it->is_directory()) {
      made.insert(name);
    }
  }
  return made;
}

std::string typed(const std::vector<std::string>& keys) {
  std::string input;
  for (const std::string& key : keys) input += key + "\n";
  return input;
}

TEST(Files, EveryFileTheGameMakesIsNamedInTheReadmeAndTheManualPages) {
  // A seeded game that ends: its score goes into the record.
  std::uint32_t seed = 1;
  while (!text_testing::SeededMoves(seed, 400, true).ended) ++seed;
  const text_testing::SeededMoves toTheEnd(seed, 400, true);

  testing::TempDir home("mordavel-files");
  const auto play = [&](std::vector<std::string> arguments, const std::string& input) {
    arguments.insert(arguments.begin(), MORDAVEL_TEXT_BINARY);
    testing::Command game(arguments);
    game.env = testing::homeEnvironment(home.path().string());
    const testing::Finished ran = testing::run(game, input);
    EXPECT_EQ(ran.status, 0) << ran.told();
  };
  play({"--seed", "3"}, "1\n2\n");
  play({"--new"}, "1\n");
  const fs::path state = home.path() / ".local/state/mordavel";
  std::ofstream(state / "game/state", std::ios::trunc) << "not a kept game";
  play({}, "q\n");
  play({"--seed", std::to_string(seed)}, typed(toTheEnd.keys));

  std::set<std::string> made = madeIn(state);
  for (const char* other : {".local/share/mordavel", ".config/mordavel"})
    if (fs::exists(home.path() / other))
      for (const std::string& name : madeIn(home.path() / other)) made.insert(name);
  for (const char* expected : {"game/state", "game/story", "lock", "backup/", "game.broken-", "scores"})
    EXPECT_EQ(made.count(expected), 1u) << "the game no longer makes " << expected;

  const std::string readme = section(readSource("README.md"), "Every file and folder", "Nothing else");
  const std::string windowPage = plainHyphens(section(readSource("docs/mordavel.6"), ".SH FILES", ".SH"));
  const std::string terminalPage = plainHyphens(section(readSource("docs/mordavel-text.6"), ".SH FILES", ".SH"));
  for (const std::string& name : made) {
    EXPECT_TRUE(named(readme, name)) << "the README's table does not name " << name;
    EXPECT_TRUE(named(windowPage, name)) << "mordavel(6)'s FILES does not name " << name;
    EXPECT_TRUE(named(terminalPage, name)) << "mordavel-text(6)'s FILES does not name " << name;
  }
}

}  // namespace
}  // namespace mordavel
