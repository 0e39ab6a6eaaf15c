/*
 * Builds a finished game's score line from the live Game, and reads or extends the score record in
 * the store. add takes the store's score lock first, reads the record, returns early when the game
 * is already there, moves a broken record aside, then appends the line and writes the bounded
 * record whole; the lock is released on each path once taken.
 */
#include "session/score_record.h"

#include <algorithm>
#include <utility>

#include "app/game.h"

namespace mordavel {

ScoreLine scoreLineOf(Game& game, std::time_t when) {
  const std::int32_t player = game.app.localPlayerID;
  ScoreLine line;
  line.when = when;
  // The player counts as escaped when their entity still exists.
  line.escaped = game.entities.GetEntityPtr(player) != nullptr;
  line.score = game.players.GetScore(player);
  line.rooms = static_cast<std::int32_t>(game.rooms.walk.entered.size());
  for (const TPlayer& p : game.players.players())
    if (p.id == player) line.kills = p.nFrags;
  for (const t_inventory& held : game.inventory.lines())
    if (held.EntityID == player &&
        game.objectTypes.GetCategoryByID(held.itemID) == category::Treasure)
      line.treasure += held.qty;
  return line;
}

ScoreRecord::Read ScoreRecord::read() const {
  Read out;
  const Store::Read kept = store_.read(Store::Item::Scores, kMaxRecordBytes);
  if (kept.outcome == Store::Read::Outcome::Missing) return out;
  if (kept.outcome == Store::Read::Outcome::Refused) {
    out.problem = kept.why;
    return out;
  }
  decodeRecord(kept.bytes, out.lines, out.problem);
  return out;
}

bool ScoreRecord::add(const ScoreLine& game, std::string& error, Read* before) {
  if (!store_.lockScores(error)) return false;
  Read now = read();
  // A game identity of 0 never matches, so such a game is always added.
  const auto same = std::find_if(now.lines.begin(), now.lines.end(), [&](const ScoreLine& line) {
    return game.game != 0 && line.game == game.game;
  });
  if (same != now.lines.end()) {
    store_.unlockScores();
    if (before) {
      now.lines.erase(same);
      *before = std::move(now);
    }
    return true;
  }
  if (before) *before = now;
  // A record that could not be read is written over only once it is moved aside; if that move
  // fails, nothing is written and false is returned.
  bool kept = now.problem.empty() || !store_.moveAside(Store::Item::Scores, error).empty();
  if (kept) {
    now.lines.push_back(game);
    kept =
        store_.write(Store::Item::Scores, encodeRecord(boundedRecord(std::move(now.lines))), error);
  }
  store_.unlockScores();
  return kept;
}

}  // namespace mordavel
