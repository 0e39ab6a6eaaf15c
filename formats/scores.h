// The record of finished games: a line a game (when, how it ended, score,
// rooms seen, kills, treasure), the best 100 and the latest 100 kept.
//
// It is text: "mordavel scores 1", a line a game in the order they
// were played, and "end" with the CRC-32 of everything before it. A file
// that breaks any of that is moved aside, never trusted or deleted. A line
// ends with the game's identity in hex, so that a game is recorded once;
// lines written before games had one end without it.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

namespace mordavel {

struct ScoreLine {
  std::int64_t when = 0;  // seconds since 1970 UTC
  bool escaped = false;   // out through the exit; otherwise died
  std::int32_t score = 0;
  std::int32_t rooms = 0;  // rooms seen, 1..19
  std::int32_t kills = 0;
  std::int32_t treasure = 0;  // gold pieces held at the end
  std::uint64_t game = 0;     // the game's identity; 0: none (an older line)
  friend bool operator==(const ScoreLine& a, const ScoreLine& b) {
    return a.when == b.when && a.escaped == b.escaped && a.score == b.score &&
           a.rooms == b.rooms && a.kills == b.kills && a.treasure == b.treasure &&
           a.game == b.game;
  }
};

// How many games a record holds, and how large its text may be.
constexpr std::size_t kRecordBest = 100, kRecordLatest = 100;
constexpr std::size_t kMaxRecordBytes = 64 << 10;

// The best kRecordBest and the latest kRecordLatest of lines, in the
// order played.
std::vector<ScoreLine> boundedRecord(std::vector<ScoreLine> lines);
std::string encodeRecord(const std::vector<ScoreLine>& lines);
// False with the reason in why when text is not a whole, valid record.
bool decodeRecord(const std::string& text, std::vector<ScoreLine>& lines, std::string& why);

// "Your best: 470 on 2025-03-12; this game: 4th of 12." for a game just
// finished, given the record before it.
std::string placeInRecord(const std::vector<ScoreLine>& before, const ScoreLine& game);
// The record as a table, best first; a line saying so when it is empty.
std::string recordTable(const std::vector<ScoreLine>& lines);
// The record for a short notice: how many games it holds and the best of
// them, a sentence each.
std::string recordSummary(const std::vector<ScoreLine>& lines, std::size_t most = 10);

}  // namespace mordavel
