/*
 * Reads and writes the window's settings as the store's settings item. read() decodes what is
 * kept; anything it cannot use is moved aside and described in complaint, and when that move fails
 * it sets inTheWay_, so every later write() refuses rather than overwrite the file.
 */
#include "session/kept_settings.h"

namespace mordavel {

using Item = Store::Item;

std::optional<WindowSettings> KeptSettings::read(std::string& complaint) const {
  const Store::Read kept = store_.read(Item::Settings, kMaxSettingsBytes);
  if (kept.outcome == Store::Read::Outcome::Missing) return std::nullopt;
  WindowSettings settings;
  // why starts as the store's own reason and is what the complaint shows; decodeSettings may set
  // it instead when the bytes were read but could not be used.
  std::string why = kept.why;
  if (kept.outcome == Store::Read::Outcome::Read && decodeSettings(kept.bytes, settings, why))
    return settings;
  std::string error;
  const std::string moved = store_.moveAside(Item::Settings, error);
  // One that cannot be moved aside stays as it was: nothing is written over it.
  inTheWay_ = moved.empty();
  complaint = "the settings in " + store_.where(Item::Settings) + " were not used (" + why + ")" +
              (moved.empty() ? "; the file could not be moved aside (" + error +
                                   "), so the settings will not be kept"
                             : "; the file is now " + moved);
  return std::nullopt;
}

bool KeptSettings::write(const WindowSettings& settings, std::string& error) const {
  // Only read() sets this, so a write() with no read() before it never refuses.
  if (inTheWay_) {
    error = "the settings file that could not be used is in the way";
    return false;
  }
  return store_.write(Item::Settings, encodeSettings(settings), error);
}

}  // namespace mordavel
