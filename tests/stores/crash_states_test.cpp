// Every state a power cut could leave of the kept files, as the file-system
// literature explores them (ALICE, CrashMonkey): a run of the store is
// recorded through the system-call door, then rebuilt at each moment under
// the strict model (only what was flushed survives, with its folder; every
// change not flushed is kept or lost), and the store is opened on each
// state. On every one:
//   - the game it reads is the last one it was told kept, or a later one;
//   - the settings and the record are the last ones told written, or later;
//   - nothing told is reported broken or missing.
// A state in which a new game's first keep stopped between its story and
// its state holds no game (the new one was never told kept); the game told
// kept before it must then lie whole in backup/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "stores/kept_folder.h"
#include "stores/power_cut.h"
#include "stores/recorded_calls.h"
#include "support/temp_dir.h"

namespace mordavel {
namespace {

namespace fs = std::filesystem;

// The kept game read as a start reads it: its snapshot, then its story.
KeptStore::Loaded loadGame(KeptStore& store) {
  KeptStore::Loaded loaded = store.loadSnapshot(testing::readMark);
  store.loadStory(loaded);
  return loaded;
}
using testing::Change;
using testing::KeptFolder;
using testing::RecordedCalls;
using testing::snapshotFor;
using testing::Tree;
using Item = Store::Item;

// Where the store keeps each thing, under a home.
struct Folders {
  explicit Folders(const fs::path& home)
      : state(home / ".local/state/mordavel"),
        data(home / ".local/share/mordavel"),
        config(home / ".config/mordavel") {}
  fs::path state, data, config;
};

// What a run asked the store to write, in order, and what it was told.
struct Asked {
  char what;          // 'g' a keep, 'n' a new game set aside, 's' the settings, 'r' the record
  std::string bytes;  // the game's whole story, the settings, the record
};

// A recorded run of the store: a game kept move by move, the settings, a
// new game over the first, the record of finished games written twice, and
// a restart that goes on with the game.
class RecordedRun {
 public:
  explicit RecordedRun(const fs::path& home) : folders_(home) {
    RecordedCalls calls;
    {
      KeptFolder store(folders_.state.string(), folders_.data.string(), folders_.config.string());
      keep(store, calls, "Mordavel\n");
      keep(store, calls, "go east\n");
      write(store, calls, Item::Settings, "zoom 1\n");
      keep(store, calls, "take sword\n");
      std::string error;
      asked_.push_back({'n', story_});
      if (!store.setAside(error)) ADD_FAILURE() << error;
      story_.clear();
      keep(store, calls, "Mordavel again\n");
      write(store, calls, Item::Scores, "game one\n");
      keep(store, calls, "go west\n");
      write(store, calls, Item::Scores, "game one\ngame two\n");
    }
    KeptFolder restarted(folders_.state.string(), folders_.data.string(),
                         folders_.config.string());
    if (loadGame(restarted).story != story_) ADD_FAILURE() << "no game to go on with";
    keep(restarted, calls, "go north\n");
    changes_ = calls.changes();
  }

  const std::vector<Change>& changes() const { return changes_; }
  const std::vector<Asked>& asked() const { return asked_; }

 private:
  void keep(KeptFolder& store, RecordedCalls& calls, const std::string& part) {
    const std::uint64_t at = story_.size();
    story_ += part;
    asked_.push_back({'g', story_});
    std::string error;
    if (!store.keep(snapshotFor(story_, "s"), at, part, error)) ADD_FAILURE() << error;
    calls.told(std::to_string(asked_.size() - 1));
  }
  void write(KeptFolder& store, RecordedCalls& calls, Item item, const std::string& bytes) {
    asked_.push_back({item == Item::Scores ? 'r' : 's', bytes});
    std::string error;
    const bool locked = item != Item::Scores || store.files.lockScores(error);
    if (!locked || !store.files.write(item, bytes, error)) ADD_FAILURE() << error;
    if (item == Item::Scores) store.files.unlockScores();
    calls.told(std::to_string(asked_.size() - 1));
  }

  Folders folders_;
  std::string story_;
  std::vector<Asked> asked_;
  std::vector<Change> changes_;
};

// How many of each kind of state the oracles judged.
struct Counts {
  // storyAlone: of those with nothing, the ones holding a story without its state
  std::size_t points = 0, states = 0, games = 0, nothing = 0, storyAlone = 0;
  std::set<Tree> distinct;
};

class Explorer {
 public:
  Explorer(const RecordedRun& run, ino_t root) : run_(run), root_(root) {}

  // Judges every state a power cut after the first upTo changes may leave.
  void explore(std::size_t upTo, Counts& counts) {
    const std::vector<std::size_t> open = testing::unflushedChanges(run_.changes(), upTo);
    ++counts.points;
    for (const std::set<std::size_t>& kept : choices(open)) {
      Tree tree = testing::treeAfter(run_.changes(), upTo, kept, root_);
      // The same files with the same writes told done are judged once.
      if (!judged_.insert({tree, toldBefore(upTo)}).second) continue;
      counts.distinct.insert(tree);
      ++counts.states;
      judge(tree, upTo, counts);
    }
  }

 private:
  // Every choice of the open changes kept, when they are few; else each
  // one lost alone, each one kept alone, all and none, and some at random.
  std::vector<std::set<std::size_t>> choices(const std::vector<std::size_t>& open) {
    std::vector<std::set<std::size_t>> all;
    if (open.size() <= 8) {
      for (std::size_t mask = 0; mask < (std::size_t{1} << open.size()); ++mask) {
        std::set<std::size_t> kept;
        for (std::size_t i = 0; i < open.size(); ++i)
          if (mask & (std::size_t{1} << i)) kept.insert(open[i]);
        all.push_back(kept);
      }
      return all;
    }
    const std::set<std::size_t> every(open.begin(), open.end());
    all.push_back(every);
    all.push_back({});
    for (const std::size_t i : open) {
      std::set<std::size_t> allBut = every;
      allBut.erase(i);
      all.push_back(allBut);
      all.push_back({i});
    }
    for (int n = 0; n < 32; ++n) {
      std::set<std::size_t> kept;
      for (const std::size_t i : open)
        if (random_() % 2) kept.insert(i);
      all.push_back(kept);
    }
    return all;
  }

  // The last write of each kind told done before change upTo: an index
  // into the run's asked, or -1.
  std::vector<int> toldBefore(std::size_t upTo) const {
    std::vector<int> last(3, -1);
    for (std::size_t i = 0; i < upTo; ++i) {
      if (run_.changes()[i].kind != Change::Kind::Told) continue;
      const int asked = std::stoi(run_.changes()[i].path);
      last[kindOf(run_.asked()[static_cast<std::size_t>(asked)].what)] = asked;
    }
    return last;
  }
  static int kindOf(char what) { return what == 'g' || what == 'n' ? 0 : what == 's' ? 1 : 2; }

  // What a write told at told (-1: none) allows to be read: its bytes or
  // those of any write of the kind asked after it.
  std::vector<std::string> allowed(int told, int kind) const {
    std::vector<std::string> bytes;
    for (std::size_t i = told < 0 ? 0 : static_cast<std::size_t>(told); i < run_.asked().size(); ++i)
      if (kindOf(run_.asked()[i].what) == kind && run_.asked()[i].what != 'n')
        bytes.push_back(run_.asked()[i].bytes);
    return bytes;
  }

  // Whether a new game was begun after the keep told at told.
  bool newGameAfter(int told, std::size_t upTo) const {
    for (std::size_t i = static_cast<std::size_t>(told) + 1; i < run_.asked().size(); ++i)
      if (run_.asked()[i].what == 'n') return startedBefore(i, upTo);
    return false;
  }
  // Whether asked[i]'s first change came before upTo: the changes after the
  // mark of asked[i - 1].
  bool startedBefore(std::size_t i, std::size_t upTo) const {
    for (std::size_t c = 0; c < upTo; ++c)
      if (run_.changes()[c].kind == Change::Kind::Told &&
          std::stoul(run_.changes()[c].path) == i - 1)
        return true;
    return false;
  }

  void judge(const Tree& tree, std::size_t upTo, Counts& counts) {
    const std::vector<int> told = toldBefore(upTo);
    std::ostringstream where;
    where << "a power cut after change " << upTo << " of " << run_.changes().size()
          << ", with the files:";
    for (const auto& [path, bytes] : tree) where << "\n  " << path << " (" << bytes.size() << " bytes)";
    SCOPED_TRACE(where.str());

    testing::TempDir home("mordavel-crash-state", testing::memoryScratch());
    testing::makeTree(tree, home.path());
    const Folders folders(home.path());
    const std::string backupFolder = ".local/state/mordavel/backup/";
    Tree backup;
    for (const auto& [path, bytes] : tree)
      if (path.rfind(backupFolder, 0) == 0) backup[path.substr(backupFolder.size())] = bytes;
    KeptFolder store(folders.state.string(), folders.data.string(), folders.config.string());
    ASSERT_EQ(store.access(), KeptStore::Access::Keeping) << store.problem();
    const KeptStore::Loaded loaded = loadGame(store);
    const std::vector<std::string> games = allowed(told[0], 0);
    const int toldGame = told[0];
    const auto toldGameIsTheBackup = [&] {
      if (toldGame < 0) return true;
      const std::string& story = run_.asked()[static_cast<std::size_t>(toldGame)].bytes;
      return newGameAfter(toldGame, upTo) && backup["state"] == snapshotFor(story, "s") &&
             backup["story"].rfind(story, 0) == 0;
    };
    switch (loaded.found) {
      case KeptStore::Loaded::Found::Game:
        ++counts.games;
        EXPECT_NE(std::find(games.begin(), games.end(), loaded.story), games.end())
            << "the game read is older than the one told kept: " << loaded.story;
        break;
      case KeptStore::Loaded::Found::Nothing:
        ++counts.nothing;
        if (tree.count(".local/state/mordavel/game/story")) ++counts.storyAlone;
        EXPECT_TRUE(toldGameIsTheBackup()) << "the game told kept is lost";
        break;
      case KeptStore::Loaded::Found::Broken:
        ADD_FAILURE() << "a game called broken: " << loaded.why;
        break;
    }
    for (const auto& [item, kind] : {std::pair{Item::Settings, 1}, std::pair{Item::Scores, 2}}) {
      const Store::Read read = store.files.read(item, 1 << 20);
      const std::vector<std::string> fine = allowed(told[static_cast<std::size_t>(kind)], kind);
      if (read.outcome == Store::Read::Outcome::Missing)
        EXPECT_LT(told[static_cast<std::size_t>(kind)], 0) << store.files.where(item) << " is lost";
      else
        EXPECT_NE(std::find(fine.begin(), fine.end(), read.bytes), fine.end())
            << store.files.where(item) << " holds what was never told written: " << read.bytes
            << read.why;
    }
  }

  const RecordedRun& run_;
  const ino_t root_;
  std::mt19937 random_{7};
  std::set<std::pair<Tree, std::vector<int>>> judged_;
};

TEST(CrashStates, EveryStateAPowerCutCanLeaveReadsTheLastGameToldKeptOrALaterOne) {
  testing::TempDir home("mordavel-crash-run");
  struct stat st {};
  ASSERT_EQ(lstat(home.path().c_str(), &st), 0);
  const RecordedRun run(home.path());
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the run itself failed";
  Explorer explorer(run, st.st_ino);
  Counts counts;
  for (std::size_t upTo = 0; upTo <= run.changes().size(); ++upTo) {
    explorer.explore(upTo, counts);
    if (::testing::Test::HasFailure()) break;  // the first state that fails says enough
  }
  std::cout << "1 run, " << run.changes().size() << " changes, " << counts.points
            << " moments, " << counts.distinct.size() << " distinct states, " << counts.states
            << " judged: " << counts.games << " read a game, " << counts.nothing
            << " nothing kept (" << counts.storyAlone
            << " of them a new game's story without its state)\n";
}

}  // namespace
}  // namespace mordavel
