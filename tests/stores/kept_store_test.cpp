// The kept game's files: written whole, read back without trust, one copy
// at a time, bad ones moved aside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "stores/failing_calls.h"
#include "stores/kept_folder.h"
#include "stores/recorded_calls.h"
#include "support/temp_dir.h"
#include "support/wait_child.h"
#include "session/kept_store.h"
#include "stores/file_store.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

// Reads the file's bytes unchanged; a path that cannot be opened yields an empty string rather
// than an error, so a missing file compares equal to "".
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Truncates first, so a shorter text never leaves the tail of what stood there before; used to
// plant files the store did not write.
void writeAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

using testing::KeptFolder;
using testing::readMark;
using testing::snapshotFor;

// Every test gets its own temporary home; the store's folder sits two levels below it, at
// state/mordavel, so the store must make both levels itself, and the game lives in its game
// subfolder.
class KeptStoreTest : public ::testing::Test {
 protected:
  // Reads a kept game the way a start does: the snapshot first, with readMark pulling the story's
  // length and checksum from its head, then the story into the same Loaded, so loadStory works
  // from what loadSnapshot found.
  KeptStore::Loaded load(KeptStore& store) {
    KeptStore::Loaded loaded = store.loadSnapshot(readMark);
    store.loadStory(loaded);
    return loaded;
  }

  // Keeps a game whose story grew by each of parts in turn.
  void keepGame(KeptStore& store, const std::vector<std::string>& parts,
                const std::string& state = "state") {
    // Each keep carries the snapshot of the whole story so far, the offset where the new part
    // starts and the part itself; for parts "one\n" and "two\n" that is a keep at 0 of "one\n",
    // then one at 4 of "two\n" whose snapshot names the 8-byte story.
    std::string story, error;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      story += parts[i];
      ASSERT_TRUE(store.keep(snapshotFor(story, state), i == 0 ? 0 : story.size() - parts[i].size(),
                             parts[i], error))
          << error;
    }
  }

  testing::TempDir home_{"mordavel-store"};
  const fs::path folder_ = home_.path() / "state" / "mordavel";
  const fs::path game_ = folder_ / "game";
};

// The first store is closed in its own scope before the second opens, so the reopening reads only
// what reached the files.
TEST_F(KeptStoreTest, AGameKeptPressByPressComesBackWholeInAFolderOnlyItsOwnerCanRead) {
  {
    KeptFolder store(folder_.string());
    ASSERT_EQ(store.access(), KeptStore::Access::Keeping) << store.problem();
    keepGame(store, {"Mordavel, v1.0\n", "Go East\n", "Take Sword\n"}, "third");
  }
  KeptFolder again(folder_.string());
  const KeptStore::Loaded loaded = load(again);
  ASSERT_EQ(loaded.found, KeptStore::Loaded::Found::Game) << loaded.why;
  EXPECT_EQ(loaded.story, "Mordavel, v1.0\nGo East\nTake Sword\n");
  EXPECT_EQ(loaded.snapshot, snapshotFor(loaded.story, "third"));
  EXPECT_LE(std::abs(std::time(nullptr) - loaded.keptAt), 60);
  // Both folders must be rwx for the owner alone and both files read-write for the owner alone;
  // group and others get nothing.
  for (const fs::path& p : {folder_, game_}) {
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
  }
  for (const fs::path& p : {game_ / "state", game_ / "story"}) {
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << p;
  }
}

TEST_F(KeptStoreTest, ATornOrExtraTailOfTheStoryIsDroppedAndTheGameGoesOnFromItsEnd) {
  {
    KeptFolder store(folder_.string());
    keepGame(store, {"one\n", "two\n"});
  }
  // Three stray bytes after the 8 the snapshot names, as a crash in the middle of an append leaves
  // them.
  std::ofstream(game_ / "story", std::ios::binary | std::ios::app) << "thr";  // a torn append
  std::string error;
  {
    KeptFolder store(folder_.string());
    const KeptStore::Loaded loaded = load(store);
    ASSERT_EQ(loaded.found, KeptStore::Loaded::Found::Game) << loaded.why;
    EXPECT_EQ(loaded.story, "one\ntwo\n");
    // Kept from offset 8, the end of the whole story, so the torn bytes end up written over
    // instead of lying between two and three.
    ASSERT_TRUE(store.keep(snapshotFor("one\ntwo\nthree\n", "s"), 8, "three\n", error))
        << error;
  }
  EXPECT_EQ(readAll(game_ / "story"), "one\ntwo\nthree\n");
  KeptFolder store(folder_.string());
  EXPECT_EQ(load(store).story, "one\ntwo\nthree\n");
}

// The first store stays open for the whole test and so keeps holding the game.
TEST_F(KeptStoreTest, ASecondCopyNeitherReadsNorWritesWhileTheFirstHoldsTheGame) {
  KeptFolder first(folder_.string());
  keepGame(first, {"first's story\n"});
  {
    KeptFolder second(folder_.string());
    EXPECT_EQ(second.access(), KeptStore::Access::Elsewhere);
    EXPECT_EQ(load(second).found, KeptStore::Loaded::Found::Nothing);
    std::string error;
    EXPECT_FALSE(second.keep(snapshotFor("x", "s"), 0, "x", error));
    // setAside reports success for the copy that holds nothing, yet the checks after the scope
    // show neither file was touched.
    EXPECT_TRUE(second.setAside(error));
  }
  EXPECT_EQ(readAll(game_ / "story"), "first's story\n");
  EXPECT_EQ(readAll(game_ / "state"), snapshotFor("first's story\n", "state"));
}

TEST_F(KeptStoreTest, ALockHeldByAProcessThatDiedIsTakenOver) {
  // The child opens the store, and so takes the lock, then stops itself; the parent checks the
  // lock while the child is stopped and again once it is killed and reaped.
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    KeptFolder store(folder_.string());
    raise(SIGSTOP);
    _exit(store.access() == KeptStore::Access::Keeping ? 0 : 1);
  }
  int status = 0;
  // WUNTRACED lets the wait return when the child stops, not only when it ends.
  ASSERT_TRUE(testing::waitForChild(holder, status, WUNTRACED))
      << "the child holding the lock neither stopped nor ended in 30 s";
  ASSERT_TRUE(WIFSTOPPED(status));
  // A stopped holder is still alive, so its lock still counts.
  EXPECT_EQ(KeptFolder(folder_.string()).access(), KeptStore::Access::Elsewhere);
  kill(holder, SIGKILL);
  waitpid(holder, &status, 0);
  EXPECT_EQ(KeptFolder(folder_.string()).access(), KeptStore::Access::Keeping);
}

// Setting aside twice rotates: the oldest game is dropped, the one set aside last becomes the
// backup, and the rotation leaves no backup.old behind.
TEST_F(KeptStoreTest, ANewGameKeepsTheOneItReplacesAsTheOneBackup) {
  KeptFolder store(folder_.string());
  std::string error;
  keepGame(store, {"oldest\n"});
  ASSERT_TRUE(store.setAside(error)) << error;
  keepGame(store, {"older\n"});
  ASSERT_TRUE(store.setAside(error)) << error;
  keepGame(store, {"new\n"});
  EXPECT_EQ(readAll(folder_ / "backup" / "story"), "older\n");
  EXPECT_EQ(readAll(folder_ / "backup" / "state"), snapshotFor("older\n", "state"));
  EXPECT_EQ(readAll(game_ / "story"), "new\n");
  EXPECT_FALSE(fs::exists(folder_ / "backup.old"));
}

// A new game's first keep stopped between its story and its state: the new
// game was never told kept. A start finds no game (nothing is called
// broken), a new game leaves the backup as it was, and the next keep writes
// the new story whole over the one left.
TEST_F(KeptStoreTest, ANewGamesStoryWithoutItsStateIsAGameNeverKept) {
  std::string error;
  {
    KeptFolder store(folder_.string());
    keepGame(store, {"the old game\n"});
    ASSERT_TRUE(store.setAside(error)) << error;
    // Written straight through the file store, bypassing keep, so the game folder holds a story
    // with no state.
    ASSERT_TRUE(store.files.write(Store::Item::Story, "a new game, stopped\n", error)) << error;
  }
  // Two passes, a plain start and then a new game; each ends by removing the state again, so the
  // second pass finds the same state-less story the first did.
  for (const bool newGame : {false, true}) {
    SCOPED_TRACE(newGame ? "a new game asked for" : "a plain start");
    KeptFolder store(folder_.string());
    if (newGame) {
      ASSERT_TRUE(store.setAside(error)) << error;
    } else {
      const KeptStore::Loaded loaded = load(store);
      EXPECT_EQ(loaded.found, KeptStore::Loaded::Found::Nothing) << loaded.why;
    }
    EXPECT_EQ(readAll(folder_ / "backup" / "story"), "the old game\n");
    EXPECT_EQ(readAll(folder_ / "backup" / "state"), snapshotFor("the old game\n", "state"));
    keepGame(store, {"afresh\n"});
    EXPECT_EQ(readAll(game_ / "story"), "afresh\n");
    EXPECT_EQ(load(store).story, "afresh\n");
    fs::remove(game_ / "state");
  }
  // A game folder renamed aside as broken would begin with game.broken, and none may exist.
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().rfind("game.broken", 0), std::string::npos)
        << entry.path() << ": a game never kept was called broken";
}

TEST_F(KeptStoreTest, AGameThatCannotBeSetAsideIsNeitherLostNorOverwritten) {
  KeptFolder store(folder_.string());
  keepGame(store, {"the kept game\n"});
  std::string error;
  ASSERT_TRUE(store.setAside(error)) << error;
  keepGame(store, {"the next game\n"});
  // The older backup cannot make room.
  fs::create_directories(folder_ / "backup.old" / "in the way");
  // A non-empty folder inside backup.old keeps it from being removed, so the backup has nowhere to
  // move and the set-aside fails.
  EXPECT_FALSE(store.setAside(error));
  EXPECT_EQ(store.access(), KeptStore::Access::Unusable);
  EXPECT_NE(store.problem().find("cannot replace"), std::string::npos) << store.problem();
  // Once unusable, the store refuses keeps, and both the game and the backup keep their text.
  EXPECT_FALSE(store.keep(snapshotFor("new\n", "s"), 0, "new\n", error));
  EXPECT_EQ(readAll(game_ / "story"), "the next game\n");
  EXPECT_EQ(readAll(folder_ / "backup" / "story"), "the kept game\n");
}

TEST_F(KeptStoreTest, AFolderThatIsALinkIsNotUsedAndNothingIsWrittenWhereItLeads) {
  const fs::path elsewhere = home_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(folder_.parent_path());
  // The store's own folder is a link to another folder, whose contents must stay empty.
  fs::create_directory_symlink(elsewhere, folder_);
  KeptFolder store(folder_.string());
  EXPECT_EQ(store.access(), KeptStore::Access::Unusable);
  EXPECT_EQ(store.problem(), folder_.string() + " is a link, and nothing is kept through one");
  std::string error;
  EXPECT_FALSE(store.keep(snapshotFor("new\n", "s"), 0, "new\n", error));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A name whose look fails (a failing disk) may hold a game: a new game
// never takes it for nothing, sets nothing aside and writes nothing.
class LookFails : public KeptStoreTest, public ::testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(LookFails, ANewGameIsRefusedAndTheKeptOnesStayAsTheyWere) {
  KeptFolder store(folder_.string());
  keepGame(store, {"the backup\n"});
  std::string error;
  ASSERT_TRUE(store.setAside(error)) << error;
  keepGame(store, {"the kept game\n"});
  std::vector<std::string> failing;
  // Each parameter names paths relative to the store's folder; the callback compares them against
  // full paths.
  for (const char* name : GetParam()) failing.push_back((folder_ / name).string());
  {
    // The callback answers EIO for an lstat of any listed path and 0 for every other call.
    testing::RecordedCalls calls([&](const std::string& call, const std::string& path) {
      return call == "lstat" && std::find(failing.begin(), failing.end(), path) != failing.end()
                 ? EIO
                 : 0;
    });
    EXPECT_FALSE(store.setAside(error));
    EXPECT_FALSE(store.keep(snapshotFor("new\n", "s"), 0, "new\n", error));
  }
  EXPECT_EQ(store.access(), KeptStore::Access::Unusable);
  // The problem must begin by naming the first listed path as the one that could not be looked at.
  EXPECT_EQ(store.problem().rfind("cannot tell what is at " + failing.front(), 0), 0u)
      << store.problem();
  EXPECT_EQ(readAll(game_ / "story"), "the kept game\n");
  EXPECT_EQ(readAll(game_ / "state"), snapshotFor("the kept game\n", "state"));
  EXPECT_EQ(readAll(folder_ / "backup" / "story"), "the backup\n");
}

// Test names turn each listed path into letters, digits and underscores, so the pair game/state
// and game/story is named game_stategame_story.
INSTANTIATE_TEST_SUITE_P(
    KeptStoreTest, LookFails,
    ::testing::Values(std::vector<const char*>{"game"},
                      std::vector<const char*>{"game/state", "game/story"},
                      std::vector<const char*>{"game/story"}, std::vector<const char*>{"backup"}),
    [](const auto& test) {
      std::string name;
      for (const char* path : test.param)
        for (const char* c = path; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// What stands where the game's folder should be, at a new game: never
// written through, never taken for an empty place.
struct NotAFolder {
  const char* name;
  const char* why;  // after the game folder's path
  // Builds the thing at the game folder's path, with elsewhere as any link's target.
  std::function<void(const fs::path& game, const fs::path& elsewhere)> make;
};

// Three links, to a full kept game, to an empty folder and to a story alone, and one plain file;
// none may be taken for an empty place to start in.
const NotAFolder kNotAFolder[] = {
    {"ALinkToAKeptGame", " is a link, and nothing is kept through one",
     [](const fs::path& g, const fs::path& e) {
       writeAll(e / "story", "one\n");
       writeAll(e / "state", snapshotFor("one\n", "s"));
       fs::create_directory_symlink(e, g);
     }},
    {"ALinkToAnEmptyFolder", " is a link, and nothing is kept through one",
     [](const fs::path& g, const fs::path& e) { fs::create_directory_symlink(e, g); }},
    {"ALinkToAStoryAlone", " is a link, and nothing is kept through one",
     [](const fs::path& g, const fs::path& e) {
       writeAll(e / "story", "one\n");
       fs::create_directory_symlink(e, g);
     }},
    {"AFile", " is not a folder", [](const fs::path& g, const fs::path&) { writeAll(g, "a file"); }},
};

class NewGameOver : public KeptStoreTest, public ::testing::WithParamInterface<NotAFolder> {};

TEST_P(NewGameOver, IsRefusedWithItsReasonAndNothingIsWrittenWhereItLeads) {
  const fs::path elsewhere = home_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  // Only the store's folder is made, so what stands at game is just what make puts there.
  fs::create_directories(folder_);
  GetParam().make(game_, elsewhere);
  // Reads elsewhere file by file into a name-to-bytes map, so the test can show that nothing there
  // changed.
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(elsewhere))
      files[entry.path().filename()] = readAll(entry.path());
    return files;
  };
  const auto before = contents();
  // The store as the session uses it: keeps, with or without a new game
  // set aside first.
  for (const bool setAsideFirst : {false, true}) {
    SCOPED_TRACE(setAsideFirst ? "set aside first" : "kept at once");
    KeptFolder store(folder_.string());
    std::string error;
    if (setAsideFirst) {
      // A refused setAside records its reason as the store's problem, which the following keep
      // then repeats as its error.
      EXPECT_FALSE(store.setAside(error));
      EXPECT_EQ(store.problem(), game_.string() + GetParam().why);
    }
    EXPECT_FALSE(store.keep(snapshotFor("new\n", "s"), 0, "new\n", error));
    // Without a setAside first, keep itself finds what stands at game and gives the row's reason.
    EXPECT_EQ(error, setAsideFirst ? store.problem() : game_.string() + GetParam().why);
  }
  EXPECT_EQ(contents(), before);
  // A refusal also means no backup folder is started.
  EXPECT_FALSE(fs::exists(folder_ / "backup"));
}

INSTANTIATE_TEST_SUITE_P(KeptStoreTest, NewGameOver, ::testing::ValuesIn(kNotAFolder),
                         [](const auto& test) { return std::string(test.param.name); });

// What a new game that stopped half way leaves: the older backup moved to
// backup.old, with or without the newer one in its place.
TEST_F(KeptStoreTest, AnOlderBackupLeftBehindIsPutBackUnlessANewerOneTookItsPlace) {
  // Makes a folder holding just a story, as a half-done rotation might leave.
  const auto backup = [&](const fs::path& folder, const std::string& story) {
    fs::create_directories(folder);
    writeAll(folder / "story", story);
  };
  backup(folder_ / "backup.old", "the only backup\n");
  { KeptFolder store(folder_.string()); }
  EXPECT_EQ(readAll(folder_ / "backup" / "story"), "the only backup\n");
  EXPECT_FALSE(fs::exists(folder_ / "backup.old"));

  backup(folder_ / "backup.old", "an older backup\n");
  { KeptFolder store(folder_.string()); }
  EXPECT_EQ(readAll(folder_ / "backup" / "story"), "the only backup\n");
  EXPECT_FALSE(fs::exists(folder_ / "backup.old"));
}

TEST_F(KeptStoreTest, AFailedKeepLeavesThePreviousGameAndTheNextKeepWritesWhatWasMissed) {
  KeptFolder store(folder_.string());
  keepGame(store, {"start\n"});
  std::string error;
  // The file size limit stops the story's append half way.
  struct rlimit before {};
  getrlimit(RLIMIT_FSIZE, &before);
  // Ignoring SIGXFSZ makes the over-long write fail with EFBIG instead of ending the test process.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 10;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool kept = store.keep(snapshotFor("start\nlonger text\n", "s"), 6, "longer text\n", error);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(kept);
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  // Only the first 6 bytes are checked, since part of the failed append may have reached the file.
  EXPECT_EQ(readAll(game_ / "story").substr(0, 6), "start\n");
  EXPECT_EQ(readAll(game_ / "state"), snapshotFor("start\n", "state"));

  // What stands after the kept story is no longer known: a keep from
  // further on is refused, one from where it is whole drops it.
  const std::string whole = "start\nlonger text\nmore\n";
  // Offset 18 lies past the 6 bytes the store last knew were whole, so this keep is refused and
  // the state stays as it was.
  EXPECT_FALSE(store.keep(snapshotFor(whole, "s"), 18, "more\n", error));
  EXPECT_EQ(readAll(game_ / "state"), snapshotFor("start\n", "state"));
  // Rewriting from offset 6 covers whatever the failed append left.
  ASSERT_TRUE(store.keep(snapshotFor(whole, "s"), 6, "longer text\nmore\n", error)) << error;
  EXPECT_EQ(readAll(game_ / "story"), whole);
  EXPECT_EQ(readAll(game_ / "state"), snapshotFor(whole, "s"));
}

TEST_F(KeptStoreTest, AFolderThatCannotBeMadeLeavesTheStoreUnusableAndSaysWhy) {
  // A plain file named state stands where the first of the two folders must be made.
  writeAll(home_.path() / "state", "a file where the folder should be");
  KeptFolder store(folder_.string());
  EXPECT_EQ(store.access(), KeptStore::Access::Unusable);
  EXPECT_NE(store.problem().find("cannot make"), std::string::npos) << store.problem();
  std::string error;
  EXPECT_FALSE(store.keep(snapshotFor("x", "s"), 0, "x", error));
  EXPECT_EQ(error, store.problem());
}

TEST_F(KeptStoreTest, ABrokenGameThatCannotBeMovedAsideStaysAsItWasAndNothingIsKeptOverIt) {
  {
    KeptFolder store(folder_.string());
    keepGame(store, {"one\n", "two\n"});
  }
  writeAll(game_ / "state", "garbage");
  // Every renameNoReplace now fails with EIO, so the broken game cannot be moved aside.
  testing::FailingCalls failing("renameNoReplace", EIO);
  KeptFolder store(folder_.string());
  const KeptStore::Loaded loaded = load(store);
  // With the move failed, movedTo stays empty and moveError holds the failure text.
  EXPECT_EQ(loaded.found, KeptStore::Loaded::Found::Broken);
  EXPECT_EQ(loaded.movedTo, "");
  EXPECT_EQ(loaded.moveError, "Input/output error");
  EXPECT_EQ(store.access(), KeptStore::Access::Unusable);
  EXPECT_EQ(store.problem(), "cannot move " + (game_ / "state").string() +
                                 " aside: Input/output error");
  std::string error;
  // While the broken game stays in place, keeps are refused and its files stay as found.
  EXPECT_FALSE(store.keep(snapshotFor("new\n", "s"), 0, "new\n", error));
  EXPECT_EQ(readAll(game_ / "state"), "garbage");
  EXPECT_EQ(readAll(game_ / "story"), "one\ntwo\n");
}

TEST_F(KeptStoreTest, ALockThatIsNotAPlainFileIsMovedAsideAndMadeAgain) {
  // A folder stands where the lock file goes.
  fs::create_directories(folder_ / "lock");
  KeptFolder store(folder_.string());
  EXPECT_EQ(store.access(), KeptStore::Access::Keeping) << store.problem();
  int aside = 0;
  // Exactly one entry may begin with lock.broken-, the folder that was moved aside.
  for (const auto& entry : fs::directory_iterator(folder_))
    aside += entry.path().filename().string().rfind("lock.broken-", 0) == 0;
  EXPECT_EQ(aside, 1);
}

// Each row spoils a kept game of story "one\ntwo\n" in its own way.
struct BadGame {
  const char* name;
  const char* why;  // the start of what load says
  std::function<void(const fs::path& game)> spoil;
};

// Rows cover a state that is not a snapshot, not a plain file, a link or too large; a story that
// is missing, short, changed or a fifo; and a game folder that is a file or a link.
const BadGame kBadGames[] = {
    {"SnapshotNotAGame", "it is not a kept game",
     [](const fs::path& g) { writeAll(g / "state", "garbage"); }},
    {"EmptySnapshot", "it is not a kept game", [](const fs::path& g) { writeAll(g / "state", ""); }},
    {"SnapshotIsAFolder", "it is a folder",
     [](const fs::path& g) {
       fs::remove(g / "state");
       fs::create_directory(g / "state");
     }},
    {"SnapshotIsAFifo", "it is not a plain file",
     [](const fs::path& g) {
       fs::remove(g / "state");
       // A fifo in place of the state; opening it for reading would wait for a writer.
       mkfifo((g / "state").c_str(), 0600);
     }},
    {"SnapshotLinksToDevZero", "it is a link",
     [](const fs::path& g) {
       fs::remove(g / "state");
       // /dev/zero reads without end, and the row expects the link itself to be refused.
       fs::create_symlink("/dev/zero", g / "state");
     }},
    {"SnapshotIsALinkLoop", "it is a link",
     [](const fs::path& g) {
       // Two links pointing at each other, so following state never reaches a file.
       fs::remove(g / "state");
       fs::create_symlink(g / "loop", g / "state");
       fs::create_symlink(g / "state", g / "loop");
     }},
    {"SnapshotIs8GBSparse", "it is too large",
     [](const fs::path& g) { fs::resize_file(g / "state", std::uintmax_t{8} << 30); }},
    {"StoryMissing", "its story is missing", [](const fs::path& g) { fs::remove(g / "story"); }},
    {"StoryCutShort", "its story: it is shorter than it should be",
     [](const fs::path& g) { fs::resize_file(g / "story", 5); }},
    {"StoryOfAnotherGame", "its story does not belong to it",
     [](const fs::path& g) { writeAll(g / "story", "one\nTWO\n"); }},
    {"StoryIsAFifo", "its story: it is not a plain file",
     [](const fs::path& g) {
       fs::remove(g / "story");
       mkfifo((g / "story").c_str(), 0600);
     }},
    {"StoryLongerThanItsFile", "its story: it is shorter than it should be",
     [](const fs::path& g) { writeAll(g / "state", std::to_string(std::uint64_t{1} << 40) + " 0|s"); }},
    {"GameIsAFile", "it is not a folder",
     [](const fs::path& g) {
       fs::remove_all(g);
       writeAll(g, "not a folder");
     }},
    {"GameLinksElsewhere", "it is not a folder",
     [](const fs::path& g) {
       // The real folder moves to game-real and game becomes a link to it, so the files behind the
       // link are whole.
       fs::rename(g, g.string() + "-real");
       fs::create_directory_symlink(g.string() + "-real", g);
     }},
};

class BadKeptGame : public KeptStoreTest, public ::testing::WithParamInterface<BadGame> {};

TEST_P(BadKeptGame, IsMovedAsideWholeAndTheNextGameStartsAfresh) {
  {
    KeptFolder store(folder_.string());
    keepGame(store, {"one\n", "two\n"});
  }
  // Spoiled only after the store that kept the game is closed.
  GetParam().spoil(game_);
  KeptFolder store(folder_.string());
  const KeptStore::Loaded loaded = load(store);
  EXPECT_EQ(loaded.found, KeptStore::Loaded::Found::Broken);
  // why must begin with the row's reason; more may follow.
  EXPECT_EQ(loaded.why.rfind(GetParam().why, 0), 0u) << loaded.why;
  EXPECT_TRUE(loaded.story.empty());
  const std::string name = fs::path(loaded.movedTo).filename().string();
  EXPECT_EQ(name.rfind("game.broken-", 0), 0u) << loaded.movedTo;
  EXPECT_EQ(fs::path(loaded.movedTo).parent_path(), folder_);
  // symlink_status counts the moved entry even when it is a link whose target is gone.
  EXPECT_TRUE(fs::exists(fs::symlink_status(loaded.movedTo)));
  // The name game itself is free again, so the next keep can make a fresh folder there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(game_)));

  std::string error;
  // A keep at 0 starts a new story in the freed place.
  ASSERT_TRUE(store.keep(snapshotFor("new\n", "s"), 0, "new\n", error)) << error;
  EXPECT_EQ(readAll(game_ / "story"), "new\n");
}

INSTANTIATE_TEST_SUITE_P(KeptStoreTest, BadKeptGame, ::testing::ValuesIn(kBadGames),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mordavel
