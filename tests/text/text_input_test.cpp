// What mordavel-text makes of its command line and of every kind of input
// line, run for real with pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "text/child.h"

namespace mordavel::text_testing {
namespace {

// What h prints before the document's place: the instructions the build made.
std::string instructions() { return readFile(MORDAVEL_BUILD_DIR "/Mordavel_Readme.txt"); }

const std::string kOpeningChoices =
    "WHAT DO YOU WANT TO DO? \n"
    "Choices:\n"
    "1: Go East\n"
    "2: Examine Sword\n"
    "3: Take Sword\n"
    "i inventory, c consume, s stats, h instructions, v web site, m map, q quit\n";
// What ? lists: every choice on a line of its own.
const std::string kAllChoices =
    "Choices:\n"
    "1: Go East\n"
    "2: Examine Sword\n"
    "3: Take Sword\n"
    "i: Show Inventory\n"
    "c: Consume\n"
    "s: Show Stats\n"
    "h: Get Instructions\n"
    "v: Visit mordavel.example.org\n";
const std::string kRefusal = "Type 1 to 3, i, c, s, h or v; ? lists the choices, m shows the map, q quits.\n";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The opening, the story of going east and the choices after it, as the
// game prints them for plain input.
struct Baseline {
  std::string opening, east;
  Baseline() {
    opening = runText({"--seed", "5"}, "").out;
    const std::string walked = runText({"--seed", "5"}, "1\n").out;
    EXPECT_TRUE(endsWith(opening, kOpeningChoices)) << opening;
    EXPECT_EQ(opening.rfind("Mordavel, v1.0\n\nGAME INTRODUCTION", 0), 0u) << opening;
    EXPECT_EQ(walked.compare(0, opening.size(), opening), 0) << walked;
    east = walked.substr(std::min(opening.size(), walked.size()));
    EXPECT_EQ(east.rfind("You decide to go east.\n\n", 0), 0u) << east;
  }
};

TEST(TextInput, LinesThatNameNoChoiceAreRefusedInOneLineAndChangeNothing) {
  const Baseline plain;
  // Each line, and how the transcript shows it: as plain text, and cut
  // short when it is far too long to be a choice.
  const std::pair<std::string, std::string> bad[] = {
      {"0", "0"},
      {"9", "9"},
      {"4", "4"},  // only three action buttons
      {"r", "r"},  // Restart Game is hidden during a game
      {"x", "x"},
      {"hello", "hello"},
      {"12", "12"},
      {"1 2", "1 2"},
      {"-1", "-1"},
      {"qq", "qq"},
      {"??", "??"},
      {std::string(100000, 'a'), std::string(256, 'a') + "..."},
      {std::string("1\0", 2), "1?"},
      {"\xff\xfe\x01\x7f", "????"},
      {"\xc3\xa9", "??"},
  };
  std::string input, expected = plain.opening, transcript = plain.opening;
  for (const auto& [line, echo] : bad) {
    input += line + "\n";
    expected += kRefusal;
    transcript += echo + "\n" + kRefusal;
  }
  // A request for the choices lists every one of them, unchanged.
  input += "?\n\n   \n1\n";
  expected += kAllChoices + kAllChoices + kAllChoices + plain.east;
  transcript +=
      "?\n" + kAllChoices + "\n" + kAllChoices + "   \n" + kAllChoices + "1\n" + plain.east;

  ScratchDir dir;
  const Finished run = runText({"--seed", "5", "--transcript", dir.path() + "/t.txt"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(readFile(dir.path() + "/t.txt"), transcript);
}

TEST(TextInput, AChoiceMayStandAmongBlanksEndInACarriageReturnOrEndTheInput) {
  const Baseline plain;
  for (const std::string input : {" 1\n", "\t1  \n", "1\r\n", "1"}) {
    SCOPED_TRACE("input \"" + input + "\"");
    const Finished run = runText({"--seed", "5"}, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, plain.opening + plain.east);
  }
}

TEST(TextInput, QuitOrTheEndOfTheInputEndsTheProgramWithStatusZero) {
  const Baseline plain;
  struct Case {
    const char* name;
    std::string input;
    bool closedStdin;
  };
  const Case cases[] = {
      {"no input", "", false},
      {"a closed stdin", "", true},
      {"q", "q\n", false},
      {"Q among blanks", "  Q \n", false},
      {"lines after q", "q\n1\n2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildSetup setup;
    setup.closedStdin = c.closedStdin;
    const Finished run = runText({"--seed", "5"}, c.input, setup);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, plain.opening);
  }
}

TEST(TextInput, HelpNamesEveryChoiceAndOption) {
  const Finished run = runText({"--help"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* part :
       {"Usage: mordavel-text [--new] [--seed N] [--transcript FILE]",
        "       mordavel-text --scores", "  1 to 8  the action buttons",
        "  i       Show Inventory", "  c       Consume", "  s       Show Stats",
        "  r       Restart Game", "  h       Get Instructions", "  v       Visit", "--seed N",
        "--transcript FILE", "--new ", "--scores ", "n starts a new game", "--version",
        "Exit status:"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  EXPECT_EQ(runText({"-h"}, "").out, run.out);
  const Finished version = runText({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "mordavel-text 1.0.0\n");
}

TEST(TextInput, BadArgumentsAreNamedAndEndWithStatusTwoBeforeAnyGame) {
  ScratchDir dir;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "x"}, "--seed needs a whole number from 0 to 4294967295, not 'x'"},
      {{"--seed", "-1"}, "not '-1'"},
      {{"--seed", "4294967296"}, "not '4294967296'"},
      {{"--seed="}, "not ''"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"play"}, "unexpected argument 'play'"},
      {{"--", "--seed", "5"}, "unexpected argument '--seed'"},
      {{"--transcript"}, "--transcript needs a value"},
      {{"--transcript="}, "--transcript needs a file name"},
      {{"--transcript", dir.path()}, "it is a folder"},
      {{"--transcript", dir.path() + "/none/t.txt"}, "no folder '" + dir.path() + "/none'"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.front());
    const Finished run = runText(args, "1\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("mordavel-text: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_TRUE(endsWith(run.err, "Try 'mordavel-text --help'.\n")) << run.err;
  }
}

TEST(TextInput, ATranscriptThatCannotBeWrittenAtTheEndIsReportedAndLeavesNoFile) {
  // Its folder gone during the game, so that no file can be made there; or
  // a file size limit of 1 KB (SIGXFSZ ignored), so that the write fails
  // half way, over an older transcript that must stay as it was.
  const Baseline plain;
  for (const bool folderGone : {true, false}) {
    SCOPED_TRACE(folderGone ? "folder gone" : "file too large");
    ScratchDir dir;
    const std::string folder = dir.path() + "/evening";
    const std::string path = folder + "/t.txt";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    if (!folderGone) writeFile(path, "the older transcript\n");
    ChildSetup setup;
    if (!folderGone) setup.fileSizeLimit = 1024;
    TextChild game({"--seed", "5", "--transcript", path}, setup);
    // The limit holds the kept game back too, which the game says in a line
    // of its own whenever its keeper finds out: the opening's last choice is
    // awaited, not the choices right after the prompt.
    ASSERT_TRUE(game.waitForOutput("h instructions, v web site, m map, q quit\n"));
    if (folderGone) std::filesystem::remove(folder);
    game.send("1\n");
    const Finished run = game.finish();
    EXPECT_EQ(run.status, 1);
    static const std::regex keptNote("Mordavel could not keep your game \\([^\n]*File too large\\)"
                                     "[^\n]*\n");
    EXPECT_EQ(folderGone ? run.out : std::regex_replace(run.out, keptNote, ""),
              plain.opening + plain.east);
    EXPECT_NE(run.err.find("mordavel-text: the transcript was not written to " + path),
              std::string::npos)
        << run.err;
    if (folderGone) {
      EXPECT_FALSE(std::filesystem::exists(folder));
    } else {
      EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename());
      EXPECT_EQ(left, std::vector<std::string>{"t.txt"});
      EXPECT_EQ(readFile(path), "the older transcript\n");
    }
  }
}

TEST(TextInput, ASignalEndsTheGameAfterWritingTheTranscript) {
  const Baseline plain;
  ScratchDir dir;
  const std::string transcript = dir.path() + "/t.txt";
  TextChild game({"--seed", "5", "--transcript", transcript});
  game.send("1\n");
  ASSERT_TRUE(game.waitForOutput(plain.east));
  kill(game.pid(), SIGTERM);
  const Finished run = game.finish();
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_EQ(run.out, plain.opening + plain.east);
  EXPECT_EQ(readFile(transcript), plain.opening + "1\n" + plain.east);
}

TEST(TextInput, TheOpenersPrintWhereTheDocumentAndTheSiteAreAndAskTheDesktop) {
  ScratchDir dir;
  const std::string bin = dir.path() + "/bin", empty = dir.path() + "/empty";
  std::filesystem::create_directory(bin);
  std::filesystem::create_directory(empty);
  const std::string asked = dir.path() + "/asked";
  writeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + asked + "'\n");
  chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string document = dir.path() + "/Mordavel_Readme.pdf";
  const std::string site = "https://mordavel.example.org";

  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    bool documentThere;
    std::string note;
  };
  const Case cases[] = {
      {"a desktop", {{"DISPLAY", ":57"}, {"PATH", bin}}, true, " (opening it on the desktop)"},
      {"a text console", {{"PATH", bin}}, true, ""},
      {"a desktop without an opener",
       {{"WAYLAND_DISPLAY", "wayland-9"}, {"PATH", empty}},
       true,
       " (no desktop opener found; xdg-utils provides one)"},
      {"no document", {{"PATH", empty}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(asked);
    std::filesystem::remove(document);
    if (c.documentThere) writeFile(document, "%PDF-1.4\n");
    ChildSetup setup;
    setup.cwd = dir.path();
    setup.env = c.env;
    const Finished run = runText({"--seed", "5"}, "h\nv\n", setup);
    EXPECT_EQ(run.status, 0) << run.err;
    // The instructions' text first, as the program was built with it; with
    // no document of the player's own, the one of the source tree this
    // program was built from.
    const std::string sourceDocument = MORDAVEL_SOURCE_DIR "/Mordavel_Readme.pdf";
    const std::string documentLine =
        "Instructions: " + (c.documentThere ? document + c.note : sourceDocument) + "\n";
    EXPECT_TRUE(endsWith(run.out, kOpeningChoices + instructions() + documentLine + "Web site: " +
                                      site + c.note + "\n"))
        << run.out;
    if (c.note == " (opening it on the desktop)") {
      // The openers run on without the game waiting for them.
      const std::set<std::string> both = {document, site};
      std::set<std::string> got;
      for (int i = 0; i < 600 && got != both; ++i) {
        usleep(100000);
        std::istringstream lines(readFile(asked));
        got.clear();
        for (std::string line; std::getline(lines, line);) got.insert(line);
      }
      EXPECT_EQ(got, both);
    }
  }
}

}  // namespace
}  // namespace mordavel::text_testing

namespace mordavel::text_testing {
namespace {

TEST(TextInput, AFailingOpenerIsToldInOneLineWithoutStoppingTheGameOrTouchingTheStory) {
  const Baseline plain;
  ScratchDir dir;
  const std::string bin = dir.path() + "/bin";
  std::filesystem::create_directory(bin);
  // Waits for the test's word, then fails as xdg-open does when no program
  // is set up for the file (exit status 3). Its PATH is bin alone: sleep is
  // named whole, or the wait would spin through at once.
  const std::string release = dir.path() + "/release";
  writeFile(bin + "/xdg-open", "#!/bin/sh\ni=0\nwhile [ ! -e '" + release +
                                   "' ] && [ $i -lt 400 ]; do /bin/sleep 0.05; i=$((i+1)); done\n"
                                   "exit 3\n");
  chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string document = dir.path() + "/Mordavel_Readme.pdf";
  writeFile(document, "%PDF-1.4\n");
  ChildSetup setup;
  setup.cwd = dir.path();
  setup.env = {{"DISPLAY", ":57"}, {"PATH", bin}};
  const std::string asked = "Instructions: " + document + " (opening it on the desktop)\n";
  const std::string failed = "The desktop could not open " + document +
                             ": no program to open it is set up on this desktop (xdg-open exit "
                             "status 3).\n";

  TextChild game({"--seed", "5"}, setup);
  game.send("h\n");
  ASSERT_TRUE(game.waitForOutput(asked));
  // The opener is still at work: the game goes on meanwhile.
  game.send("1\n");
  ASSERT_TRUE(game.waitForOutput(plain.east));
  writeFile(release, "");
  // Told as soon as it has failed, with nothing typed.
  ASSERT_TRUE(game.waitForOutput(failed));
  const Finished run = game.finish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, plain.opening + instructions() + asked + plain.east + failed);
}

}  // namespace
}  // namespace mordavel::text_testing
