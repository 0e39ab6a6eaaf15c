// The window's settings in a store. Settings that are not ones we wrote are
// moved aside, never trusted or deleted.
#pragma once

#include <optional>
#include <string>

#include "formats/settings.h"
#include "session/store.h"

namespace mordavel {

class KeptSettings {
 public:
  explicit KeptSettings(Store& store) : store_(store) {}

  // The settings kept, or none. Settings that cannot be used are moved
  // aside and complaint says so (for stderr); when they cannot even be
  // moved, complaint says that too, and write() keeps nothing over them.
  std::optional<WindowSettings> read(std::string& complaint) const;
  bool write(const WindowSettings& settings, std::string& error) const;

 private:
  Store& store_;
  mutable bool inTheWay_ = false;  // read found settings it could neither use nor move
};

}  // namespace mordavel
