// Every key the window answers (the list F1 shows and --help prints) and
// every letter the terminal takes is described in each place a player reads
// of them: the instructions (the PDF's and h's text), the manual pages and
// the README. A key added to a front end without its words fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docs/source_text.h"
#include "support/process.h"
#include "ui/fixed_keys.h"
#include "ui/fltk/fltk_keys.h"

namespace mordavel {
namespace {

using docs_testing::readSource;
using docs_testing::section;

// The window's keys as F1 lists them: what stands before each line's colon,
// split at ", " and " to " ("1 to 8", "Tab, Shift+Tab").
std::vector<std::string> windowKeys() {
  std::vector<std::string> keys;
  std::istringstream lines(kWindowKeys);
  for (std::string line; std::getline(lines, line);) {
    std::string names = line.substr(0, line.find(':'));
    for (std::size_t at; (at = names.find(" to ")) != std::string::npos;)
      names.replace(at, 4, ", ");
    for (std::size_t start = 0; start <= names.size();) {
      const std::size_t end = std::min(names.find(", ", start), names.size());
      keys.push_back(names.substr(start, end - start));
      start = end + 2;
    }
  }
  return keys;
}

// The letters the terminal takes: the fixed buttons', the map's, ? and q.
std::vector<std::string> terminalKeys() {
  std::vector<std::string> keys;
  for (const FixedKey& key : kFixedKeys) keys.emplace_back(1, key.letter);
  keys.emplace_back(1, kMapKey);
  keys.emplace_back("?");
  keys.emplace_back("q");
  return keys;
}

// Whether key stands in text as a word of its own: not inside a longer
// name ("m" in "Ctrl+m" or "map", "Ctrl+0" in "Ctrl+01").
bool standsAlone(const std::string& text, const std::string& key) {
  const auto partOfName = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '=';
  };
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const bool before = at == 0 || !partOfName(text[at - 1]);
    const std::size_t after = at + key.size();
    if (before && (after == text.size() || !partOfName(text[after]))) return true;
  }
  return false;
}

// The words the manual page sets in bold (.B and .BR lines), quotes and
// troff's \& taken away.
std::string boldInManualPage(const std::string& page) {
  std::string bold;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".B ", 0) != 0 && line.rfind(".BR ", 0) != 0) continue;
    std::string words = line.substr(line.find(' '));
    for (std::size_t at; (at = words.find("\\&")) != std::string::npos;) words.erase(at, 2);
    for (char& c : words)
      if (c == '"') c = ' ';
    bold += words + '\n';
  }
  return bold;
}

struct Place {
  std::string name;
  std::string text;
  // How a key stands there: as itself, or typeset in the instructions' bold.
  bool typeset;
};

void expectEveryKeyIn(const std::vector<std::string>& keys, const std::vector<Place>& places) {
  for (const Place& place : places) {
    ASSERT_FALSE(place.text.empty()) << place.name << " is missing or has moved";
    for (const std::string& key : keys) {
      if (place.typeset) {
        EXPECT_NE(place.text.find("\\f[PB]" + key + "\\fP"), std::string::npos)
            << place.name << " does not describe the key " << key;
      } else {
        EXPECT_TRUE(standsAlone(place.text, key))
            << place.name << " does not describe the key " << key;
      }
    }
  }
}

TEST(Keys, TheFixedLettersAndTheMapAreAmongTheWindowsKeys) {
  const std::vector<std::string> window = windowKeys();
  const std::set<std::string> listed(window.begin(), window.end());
  for (const std::string& key : terminalKeys()) {
    if (key == "?" || key == "q") continue;  // the terminal's own
    EXPECT_EQ(listed.count(key), 1u) << "F1 does not list " << key;
  }
}

TEST(Keys, EveryWindowKeyIsDescribedWhereverPlayersReadOfThem) {
  const std::string instructions = readSource("docs/instructions.ms");
  const std::string readme = readSource("README.md");
  expectEveryKeyIn(windowKeys(),
                   {{"the instructions' Keys", section(instructions, ".HD Keys", ".HD"), true},
                    {"mordavel(6)'s KEYS",
                     boldInManualPage(section(readSource("docs/mordavel.6"), ".SH KEYS", ".SH")),
                     false},
                    {"the README's Keys", section(readme, "## Keys", "## "), false}});
}

TEST(Keys, EveryTerminalLetterIsDescribedWhereverPlayersReadOfThem) {
  testing::Command help({MORDAVEL_TEXT_BINARY, "--help"});
  const testing::Finished helped = testing::run(help);
  ASSERT_EQ(helped.status, 0) << helped.told();
  const std::string instructions = readSource("docs/instructions.ms");
  expectEveryKeyIn(
      terminalKeys(),
      {{"mordavel-text --help", helped.out, false},
       {"mordavel-text(6)", boldInManualPage(readSource("docs/mordavel-text.6")), false},
       {"the instructions' terminal part",
        section(instructions, ".HD Playing in a terminal", ".HD"), true},
       {"the README's terminal part", section(readSource("README.md"), "## Playing in a terminal", "## "),
        false}});
}

}  // namespace
}  // namespace mordavel
