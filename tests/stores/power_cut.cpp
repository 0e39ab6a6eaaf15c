/*
 * Rebuilds what a disk would hold after a power cut from a recorded list of changes. treeAfter
 * replays, onto a map of inodes that starts with an empty root folder, each change before upTo
 * that flushed reports as flushed or that kept names. It then walks the folders from the root into
 * a Tree that maps each path to its bytes, with folder paths ending in a slash. unflushedChanges
 * lists the changes a cut could still lose, and makeTree writes a Tree out under a real folder.
 */
#include "stores/power_cut.h"

#include <fstream>

namespace mordavel::testing {

namespace {

// Takes the text after the last slash, so "a/b/story" gives "story"; with no slash, npos + 1 wraps
// to 0 and the whole path is returned.
std::string nameIn(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A file or folder as the disk holds it after the cut.
struct Node {
  bool folder = false;
  std::string bytes;
  std::map<std::string, ino_t> names;
};

void apply(const Change& change, std::map<ino_t, Node>& nodes) {
  switch (change.kind) {
    case Change::Kind::Create:
    case Change::Kind::Mkdir:
      // A new inode: whatever a removed file of that number held is gone.
      nodes[change.inode] = Node();
      nodes[change.inode].folder = change.kind == Change::Kind::Mkdir;
      nodes[change.folder].names[nameIn(change.path)] = change.inode;
      break;
    case Change::Kind::Link:
      nodes[change.folder].names[nameIn(change.path)] = change.inode;
      break;
    case Change::Kind::Write: {
      std::string& bytes = nodes[change.inode].bytes;
      // Writing past the end first grows the file with zero bytes, as a sparse write would: "abc"
      // written with "XY" at 5 becomes 7 bytes, abc, two zeros, then XY.
      if (bytes.size() < change.at + change.bytes.size())
        bytes.resize(change.at + change.bytes.size(), '\0');
      bytes.replace(change.at, change.bytes.size(), change.bytes);
      break;
    }
    case Change::Kind::Truncate:
      nodes[change.inode].bytes.resize(change.at, '\0');
      break;
    case Change::Kind::Rename: {
      auto& from = nodes[change.folder].names;
      // The old name is dropped only if it still points at this inode, so a name a later change
      // already gave to another inode is left alone.
      if (const auto at = from.find(nameIn(change.path));
          at != from.end() && at->second == change.inode)
        from.erase(at);
      nodes[change.toFolder].names[nameIn(change.to)] = change.inode;
      break;
    }
    case Change::Kind::Unlink:
    case Change::Kind::Rmdir: {
      auto& names = nodes[change.folder].names;
      // Same rule as rename: a name now bound to a different inode is not removed.
      if (const auto at = names.find(nameIn(change.path));
          at != names.end() && at->second == change.inode)
        names.erase(at);
      break;
    }
    default:
      break;
  }
}

void collect(const std::map<ino_t, Node>& nodes, ino_t folder, const std::string& prefix,
             Tree& tree, int depth) {
  const auto found = nodes.find(folder);
  // The depth cap ends the walk if Link changes made a folder reachable from itself, which would
  // otherwise recurse without end.
  if (found == nodes.end() || depth > 32) return;
  for (const auto& [name, inode] : found->second.names) {
    const auto node = nodes.find(inode);
    if (node == nodes.end()) continue;
    if (node->second.folder) {
      tree[prefix + name + "/"] = "";
      collect(nodes, inode, prefix + name + "/", tree, depth + 1);
    } else {
      tree[prefix + name] = node->second.bytes;
    }
  }
}

}  // namespace

std::vector<std::size_t> unflushedChanges(const std::vector<Change>& changes, std::size_t upTo) {
  std::vector<std::size_t> found;
  // Sync and Told entries are never listed, since they change no file themselves.
  for (std::size_t i = 0; i < upTo; ++i)
    if (changes[i].kind != Change::Kind::Sync && changes[i].kind != Change::Kind::Told &&
        !flushed(changes, i, upTo))
      found.push_back(i);
  return found;
}

Tree treeAfter(const std::vector<Change>& changes, std::size_t upTo,
               const std::set<std::size_t>& kept, ino_t root) {
  std::map<ino_t, Node> nodes;
  // The root is marked a folder up front, so the walk finds it even when no change was applied.
  nodes[root].folder = true;
  for (std::size_t i = 0; i < upTo; ++i)
    if (kept.count(i) || flushed(changes, i, upTo)) apply(changes[i], nodes);
  Tree tree;
  collect(nodes, root, "", tree, 0);
  return tree;
}

void makeTree(const Tree& tree, const std::filesystem::path& folder) {
  // By name, a folder comes before what it holds.
  for (const auto& [path, bytes] : tree) {
    if (!path.empty() && path.back() == '/')
      std::filesystem::create_directories(folder / path);
    else
      std::ofstream(folder / path, std::ios::binary) << bytes;
  }
}

}  // namespace mordavel::testing
