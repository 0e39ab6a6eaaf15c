// The kept game in a folder, as the programs keep it, with snapshots that
// are opaque strings carrying their own story mark ("length checksum|...").
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "session/kept_store.h"
#include "stores/file_store.h"

namespace mordavel::testing {

// A snapshot that names its story the way the game's do.
inline std::string snapshotFor(const std::string& story, const std::string& state) {
  return std::to_string(story.size()) + " " + std::to_string(StoryChecksum::of(story).crc) + "|" +
         state;
}

inline std::optional<KeptStore::Marks> readMark(std::string_view snapshot, std::string& why) {
  StoryMark mark;
  const char* at = snapshot.data();
  const char* end = at + snapshot.size();
  auto r = std::from_chars(at, end, mark.length);
  if (r.ec == std::errc() && r.ptr < end && *r.ptr == ' ')
    r = std::from_chars(r.ptr + 1, end, mark.crc);
  if (r.ec != std::errc() || r.ptr >= end || *r.ptr != '|') {
    why = "it is not a kept game";
    return std::nullopt;
  }
  return KeptStore::Marks{mark, {}};
}

struct Files {
  explicit Files(const std::string& folder, const std::string& data = "",
                 const std::string& config = "")
      : files(folder, data, config) {}
  FileStore files;
};
class KeptFolder : public Files, public KeptStore {
 public:
  explicit KeptFolder(const std::string& folder, const std::string& data = "",
                      const std::string& config = "")
      : Files(folder, data, config), KeptStore(files) {}
};

}  // namespace mordavel::testing
