// The order of the kept files' writes, recorded through the system-call
// door: a write is told done only once all it made is on disk (each file
// flushed, then its folder after the file is made, renamed or a folder made
// in it), and a file's bytes are on disk before its name is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "stores/kept_folder.h"
#include "stores/power_cut.h"
#include "stores/recorded_calls.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;
using testing::Change;
using testing::KeptFolder;
using testing::RecordedCalls;
using testing::snapshotFor;
using Kind = Change::Kind;
using Item = Store::Item;

// Words for a failure message; any kind not listed falls back to the bare path.
std::string describe(const Change& change) {
  switch (change.kind) {
    case Kind::Create:
      return "the making of " + change.path;
    case Kind::Mkdir:
      return "the folder " + change.path;
    case Kind::Write:
      return "bytes written at " + std::to_string(change.at) + " of " + change.path;
    case Kind::Truncate:
      return change.path + " cut to " + std::to_string(change.at);
    case Kind::Rename:
      return "the rename of " + change.path + " to " + change.to;
    default:
      return change.path;
  }
}

// Every change made before each mark was on disk when the mark was put,
// and every file's bytes before its rename. Returns the marks seen.
std::vector<std::string> checkOrder(const std::vector<Change>& changes) {
  // For each Told mark at position at, flushed() only looks at the Syncs between each change and
  // the mark. Example: a Create of /a/x at 0, a Sync of folder /a at 3 and a Told at 5 pass; with
  // that Sync at 6 instead, the Create is reported as not on disk.
  std::vector<std::string> told;
  for (std::size_t at = 0; at < changes.size(); ++at) {
    const Change& change = changes[at];
    if (change.kind == Kind::Told) {
      told.push_back(change.path);
      for (std::size_t i = 0; i < at; ++i)
        if (testing::mustBeFlushed(changes[i]) && !testing::flushed(changes, i, at))
          ADD_FAILURE() << describe(changes[i]) << " was not on disk when '" << change.path
                        << "' was told done";
    }
    // Every earlier Write or Truncate of the inode that moved must have been flushed by a Sync of
    // that inode before the rename; otherwise a power cut could keep the new name on a file
    // without its bytes.
    if (change.kind == Kind::Rename) {
      for (std::size_t i = 0; i < at; ++i)
        if ((changes[i].kind == Kind::Write || changes[i].kind == Kind::Truncate) &&
            changes[i].inode == change.inode && !testing::flushed(changes, i, at))
          ADD_FAILURE() << describe(changes[i]) << " was not on disk before "
                        << describe(change);
    }
  }
  // The marks come back in order, so the caller can check that every told() reached the record.
  return told;
}

// Each test runs under a fresh temporary home, and the store is given these three folders.
class WriteOrder : public ::testing::Test {
 protected:
  // Each folder of the home made by the store, from the top.
  const testing::TempDir home_{"mordavel-order"};
  const fs::path state_ = home_.path() / "local/state/mordavel";
  const fs::path data_ = home_.path() / "local/share/mordavel";
  const fs::path config_ = home_.path() / "config/mordavel";
};

TEST_F(WriteOrder, EachWriteIsToldDoneOnlyOnceAllItMadeIsOnDiskAndEachFileBeforeItsName) {
  // Made first, so every call the store makes, including making its folders, is recorded. The
  // store goes at the end of the block, before the record is read.
  RecordedCalls calls;
  std::string error;
  {
    KeptFolder store(state_.string(), data_.string(), config_.string());
    ASSERT_EQ(store.access(), KeptStore::Access::Keeping) << store.problem();
    ASSERT_TRUE(store.keep(snapshotFor("one\n", "1"), 0, "one\n", error)) << error;
    calls.told("a first keep");
    ASSERT_TRUE(store.keep(snapshotFor("one\ntwo\n", "2"), 4, "two\n", error)) << error;
    calls.told("an append to the story");
    ASSERT_TRUE(store.setAside(error)) << error;
    ASSERT_TRUE(store.keep(snapshotFor("new\n", "1"), 0, "new\n", error)) << error;
    calls.told("a new game's first keep");
    ASSERT_TRUE(store.files.write(Item::Settings, "settings", error)) << error;
    calls.told("the settings");
    ASSERT_TRUE(store.files.lockScores(error)) << error;
    ASSERT_TRUE(store.files.write(Item::Scores, "scores", error)) << error;
    store.files.unlockScores();
    calls.told("the score record");
  }
  const std::vector<Change> changes = calls.changes();
  // Getting the marks back in order shows that each told() was recorded and that the changes
  // before it were checked.
  EXPECT_EQ(checkOrder(changes),
            (std::vector<std::string>{"a first keep", "an append to the story",
                                      "a new game's first keep", "the settings",
                                      "the score record"}));
  // What the record must hold for the checks above to mean anything.
  const auto holds = [&](Kind kind, const fs::path& path, const fs::path& to = {}) {
    // With to empty it matches on path; otherwise it matches on the rename target, which is the
    // name a kept file ends at.
    return std::any_of(changes.begin(), changes.end(), [&](const Change& c) {
      return c.kind == kind && (to.empty() ? c.path == path.string() : c.to == to.string());
    });
  };
  // Without these, the order check could pass on a record that holds none of the store's work.
  for (const fs::path& folder : {home_.path() / "local", state_, state_ / "game", data_, config_})
    EXPECT_TRUE(holds(Kind::Mkdir, folder)) << folder;
  for (const fs::path& file : {state_ / "game/story", state_ / "game/state", state_ / "backup",
                               data_ / "scores", config_ / "settings"})
    EXPECT_TRUE(holds(Kind::Rename, {}, file)) << file;
  EXPECT_TRUE(holds(Kind::Write, state_ / "game/story"));
}

// Only an fsync of the config folder fails. The failed write must leave in the folder only what
// stood there before: nothing in the first round, and the old settings in the second, with no
// leftover file of any other name.
TEST_F(WriteOrder, AWholeWriteWhoseFolderCannotBeFlushedLeavesWhatStoodThere) {
  FileStore files("", "", config_.string());
  const std::string settings = (config_ / "settings").string();
  bool failing = false;
  // failing is captured by reference, so it can be switched on only around the write meant to
  // fail.
  RecordedCalls calls([&](const std::string& name, const std::string& path) {
    return failing && name == "fsync" && path == config_.string() ? EIO : 0;
  });
  std::string error;
  // In the second round the earlier file is written with flushes working, so only the new write
  // meets the failure.
  for (const char* before : {"", "the settings before"}) {
    SCOPED_TRACE(*before ? "a file there before" : "nothing there before");
    if (*before) {
      ASSERT_TRUE(files.write(Item::Settings, before, error)) << error;
    }
    failing = true;
    EXPECT_FALSE(files.write(Item::Settings, "the new settings", error));
    failing = false;
    // The exact text of EIO as strerror gives it.
    EXPECT_EQ(error, "cannot flush the folder " + config_.string() + ": Input/output error");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(config_))
      names.push_back(entry.path().filename().string());
    // Any temporary file left behind would show up in this listing.
    EXPECT_EQ(names, *before ? std::vector<std::string>{"settings"} : std::vector<std::string>{});
    if (*before) {
      EXPECT_EQ(files.read(Item::Settings, 100).bytes, before);
    }
  }
}

// A flush that fails is a write that failed: the store says so, and the
// next write, once the disk is well again, makes all of it safe.
struct FailingFlush {
  // Test name suffix, shown by the name generator below.
  const char* name;
  // The folder whose fsync fails: one of the folders a first keep makes or renames into.
  const char* folder;  // under the home
};

const FailingFlush kFailingFlushes[] = {
    {"TheGameFolderAfterARename", "local/state/mordavel/game"},
    {"TheStateFolderAfterTheGameFolderIsMade", "local/state/mordavel"},
    {"TheFolderAboveANewStateFolder", "local/state"},
};

class FlushFails : public WriteOrder, public ::testing::WithParamInterface<FailingFlush> {};

// The failing keep runs in its own block, so its store is gone before the second one starts with
// flushes working. checkOrder sees only the record from well on, so it judges the second keep's
// own changes.
TEST_P(FlushFails, TheKeepIsToldFailedAndTheNextOneMakesItAllSafe) {
  const std::string folder = (home_.path() / GetParam().folder).string();
  bool failing = true;
  RecordedCalls calls([&](const std::string& name, const std::string& path) {
    return failing && name == "fsync" && path == folder ? EIO : 0;
  });
  std::string error;
  {
    KeptFolder store(state_.string());
    EXPECT_FALSE(store.keep(snapshotFor("one\n", "1"), 0, "one\n", error));
    // rfind at position 0 is a prefix test: the error must begin with this text.
    EXPECT_EQ(error.rfind("cannot flush the folder " + folder + ": Input/output error", 0), 0u)
        << error;
  }
  failing = false;
  // The length of the record before the second store makes its first call.
  const std::size_t well = calls.changes().size();
  KeptFolder again(state_.string());
  ASSERT_EQ(again.access(), KeptStore::Access::Keeping) << again.problem();
  ASSERT_TRUE(again.keep(snapshotFor("one\n", "1"), 0, "one\n", error)) << error;
  calls.told("the keep after");
  const std::vector<Change> changes = calls.changes();
  EXPECT_EQ(checkOrder({changes.begin() + static_cast<std::ptrdiff_t>(well), changes.end()}),
            std::vector<std::string>{"the keep after"});
}

// Each case is named after its FailingFlush::name.
INSTANTIATE_TEST_SUITE_P(WriteOrder, FlushFails, ::testing::ValuesIn(kFailingFlushes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace mordavel
