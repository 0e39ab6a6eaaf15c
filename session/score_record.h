// The record of finished games in a store. Two copies finishing at once
// take turns under the store's lock; a record that cannot be read is moved
// aside, never trusted or deleted, and a new one begins.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "formats/scores.h"
#include "session/store.h"

namespace mordavel {

class Game;

// The record's line for a game that has just ended at when.
ScoreLine scoreLineOf(Game& game, std::time_t when);

class ScoreRecord {
 public:
  explicit ScoreRecord(Store& store) : store_(store) {}

  struct Read {
    std::vector<ScoreLine> lines;  // in the order played
    std::string problem;           // why the record could not be read; lines empty then
  };
  // The record as it stands; moves nothing.
  Read read() const;
  // Adds a game: under the lock, reads the record (a broken one is moved
  // aside and a new one begun), adds the game, keeps the best and the
  // latest, writes the record whole. before, when given, is the record as
  // it was read then: the games before this one, or why it was moved aside.
  // A game already in the record (the same identity: its end played again
  // after a keep was lost) is not added again; before then leaves it out,
  // so that its place is told as it was.
  bool add(const ScoreLine& game, std::string& error, Read* before = nullptr);

 private:
  Store& store_;
};

}  // namespace mordavel
