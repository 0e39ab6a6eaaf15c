// What a power cut may leave of the changes a run made, under the strict
// model of the file-system literature: a file's bytes are on disk only once
// the file is flushed after them, a name (made, renamed, removed) only once
// its folder is; whatever is not flushed may be there or not.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "stores/recorded_calls.h"

namespace mordavel::testing {

// Whether changes[i] is on disk whatever a power cut does, once the first
// upTo changes are done.
inline bool flushed(const std::vector<Change>& changes, std::size_t i, std::size_t upTo) {
  const Change& change = changes[i];
  const bool data = change.kind == Change::Kind::Write || change.kind == Change::Kind::Truncate;
  bool folder = false, toFolder = change.kind != Change::Kind::Rename;
  for (std::size_t j = i + 1; j < upTo; ++j) {
    if (changes[j].kind != Change::Kind::Sync) continue;
    if (data && changes[j].inode == change.inode) return true;
    folder = folder || changes[j].inode == change.folder;
    toFolder = toFolder || changes[j].inode == change.toFolder;
    if (!data && folder && toFolder) return true;
  }
  return false;
}

// Whether a change must be on disk before a write it belongs to is told
// done. A removal need not: one lost brings back a leftover (a temporary
// file, an older copy) that the next start removes again.
inline bool mustBeFlushed(const Change& change) {
  switch (change.kind) {
    case Change::Kind::Create:
    case Change::Kind::Mkdir:
    case Change::Kind::Write:
    case Change::Kind::Truncate:
    case Change::Kind::Rename:
      return true;
    default:
      return false;
  }
}

// The changes among the first upTo that a power cut may keep or lose.
std::vector<std::size_t> unflushedChanges(const std::vector<Change>& changes, std::size_t upTo);

// What stands under a folder: each path (relative to it) with its bytes,
// folders ending in /.
using Tree = std::map<std::string, std::string>;

// The tree under the folder whose inode is root, as a power cut after the
// first upTo changes leaves it: every flushed change and, of the others,
// those in kept. Each change is kept or lost whole.
Tree treeAfter(const std::vector<Change>& changes, std::size_t upTo,
               const std::set<std::size_t>& kept, ino_t root);

// Makes tree under folder, which is empty.
void makeTree(const Tree& tree, const std::filesystem::path& folder);

}  // namespace mordavel::testing
