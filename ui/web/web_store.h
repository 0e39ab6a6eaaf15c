// The browser's store: what the game keeps for a player, in the page's
// storage (web_store.js makes the browser's own calls). It only reads,
// writes, locks and moves aside; what is kept when, and what the player is
// told, is the session's.
#pragma once

#include "session/store.h"

namespace mordavel {

class WebStore : public Store {
 public:
  Access lockGame(std::string& problem) override;
  bool lockScores(std::string& error) override;
  void unlockScores() override {}
  Read read(Item item, std::size_t most) override;
  bool write(Item item, std::string_view bytes, std::string& error) override;
  bool append(Item item, std::uint64_t at, std::string_view bytes, std::string& error) override;
  std::string moveAside(Item item, std::string& error) override;
  bool setAside(std::string& error) override;
  std::string where(Item item) const override;
};

}  // namespace mordavel
