/*
 * Reads, writes and presents the record of finished games. encodeRecord writes a header, a line
 * per game and an end line that holds the CRC-32 of all the text before it. decodeRecord checks
 * the header, the end line and the checksum, then parses each line within range limits, and
 * rejects the whole record on any failure. boundedRecord trims a list to the best and the latest
 * games while keeping the order they were played in, and placeInRecord ranks a finished game
 * against that trimmed list. recordTable and recordSummary sort a copy best first for display.
 */
#include "formats/scores.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>

#include "formats/crc32.h"
#include "formats/time_text.h"

namespace mordavel {

namespace {

constexpr const char* kHeader = "mordavel scores 1\n";

std::string localTime(std::int64_t when, const char* format) {
  return localTimeText(static_cast<std::time_t>(when), format);
}

std::string ordinal(std::size_t n) {
  const char* suffix = "th";
  // 11, 12 and 13 take "th" whatever their last digit: 112 gives 112th, while 122 gives 122nd.
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// Higher score first; of two equal scores, the one played first.
bool better(const ScoreLine& a, const ScoreLine& b) {
  return a.score != b.score ? a.score > b.score : a.when < b.when;
}

// Always sixteen hex digits with leading zeros, which is the exact width parseLine demands.
std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The identity is written only when it is nonzero, so a line without one reads back with game 0.
std::string lineText(const ScoreLine& s) {
  return std::to_string(s.when) + " " + (s.escaped ? "escaped" : "died") + " " +
         std::to_string(s.score) + " " + std::to_string(s.rooms) + " " + std::to_string(s.kills) +
         " " + std::to_string(s.treasure) + (s.game ? " " + hex64(s.game) : "") + "\n";
}

// Reads a number in [lo, hi] and the single space after it; at the end of the text no space is
// needed. A number too large for T fails in from_chars.
template <typename T>
bool number(std::string_view& rest, T& value, T lo, T hi) {
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || value < lo || value > hi) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  if (!rest.empty()) {
    if (rest.front() != ' ') return false;
    rest.remove_prefix(1);
  }
  return true;
}

bool parseLine(std::string_view text, ScoreLine& s) {
  std::int64_t when = 0;
  if (!number<std::int64_t>(text, when, 0, std::int64_t{1} << 40)) return false;
  s.when = when;
  // The outcome word runs to the next space; if there is none, nothing is left after it and the
  // first number read below fails.
  const std::size_t space = text.find(' ');
  const std::string_view outcome = text.substr(0, space);
  if (outcome != "escaped" && outcome != "died") return false;
  s.escaped = outcome == "escaped";
  text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  if (!(number<std::int32_t>(text, s.score, 0, 10000000) &&
        number<std::int32_t>(text, s.rooms, 0, 19) &&
        number<std::int32_t>(text, s.kills, 0, 1000000) &&
        number<std::int32_t>(text, s.treasure, 0, 100000000)))
    return false;
  if (text.empty()) return true;  // a line from before games had an identity
  // The identity must be exactly 16 hex digits with nothing after it, and nonzero, which matches
  // what hex64 writes for a nonzero game.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), s.game, 16);
  return ec == std::errc() && end == text.data() + text.size() && text.size() == 16 && s.game != 0;
}

std::string hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

}  // namespace

// Marks the kRecordBest best by score (on ties the earlier game) and the last kRecordLatest by
// position, then copies the marked lines in their first order. A line in both sets is kept once,
// so 150 lines whose best 100 all lie among the latest 100 leave 100.
std::vector<ScoreLine> boundedRecord(std::vector<ScoreLine> lines) {
  if (lines.size() <= kRecordLatest) return lines;
  std::vector<std::size_t> byScore(lines.size());
  std::iota(byScore.begin(), byScore.end(), 0);
  std::stable_sort(byScore.begin(), byScore.end(),
                   [&](std::size_t a, std::size_t b) { return better(lines[a], lines[b]); });
  std::vector<bool> kept(lines.size(), false);
  for (std::size_t i = 0; i < kRecordBest && i < byScore.size(); ++i) kept[byScore[i]] = true;
  for (std::size_t i = lines.size() - kRecordLatest; i < lines.size(); ++i) kept[i] = true;
  std::vector<ScoreLine> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (kept[i]) out.push_back(lines[i]);
  return out;
}

std::string encodeRecord(const std::vector<ScoreLine>& lines) {
  std::string text = kHeader;
  for (const ScoreLine& s : lines) text += lineText(s);
  // The checksum covers the header and every game line, not the end line itself.
  return text + "end " + hex(crc32(text)) + "\n";
}

bool decodeRecord(const std::string& text, std::vector<ScoreLine>& lines, std::string& why) {
  lines.clear();
  why = "it is not a score record";
  if (text.rfind(kHeader, 0) != 0) return false;
  // The last "end " in the text must start a line. The comparison below takes everything from it
  // to the end of the text, so any text after the end line also fails as a checksum mismatch.
  const std::size_t endAt = text.rfind("end ");
  if (endAt == std::string::npos || (endAt > 0 && text[endAt - 1] != '\n')) return false;
  if (text.substr(endAt) != "end " + hex(crc32(std::string_view(text).substr(0, endAt))) + "\n") {
    why = "its checksum does not match";
    return false;
  }
  std::string_view body = std::string_view(text).substr(0, endAt);
  body.remove_prefix(std::strlen(kHeader));
  // A final line without its newline fails as out of range.
  while (!body.empty()) {
    const std::size_t newline = body.find('\n');
    ScoreLine s;
    if (newline == std::string_view::npos || !parseLine(body.substr(0, newline), s)) {
      why = "a line of it is out of range";
      lines.clear();
      return false;
    }
    lines.push_back(s);
    body.remove_prefix(newline + 1);
  }
  // boundedRecord never keeps more than kRecordBest + kRecordLatest lines, so a longer record is
  // refused.
  if (lines.size() > kRecordBest + kRecordLatest) {
    why = "it holds more games than a record keeps";
    lines.clear();
    return false;
  }
  why.clear();
  return true;
}

// Ranks the new game in the record as it will be kept after trimming; as the latest game it always
// survives the trim. The place counts strictly higher scores, so ties share the better place: with
// 500, 470, 470 and a new 470, the place is 2nd.
std::string placeInRecord(const std::vector<ScoreLine>& before, const ScoreLine& game) {
  std::vector<ScoreLine> after = before;
  after.push_back(game);
  after = boundedRecord(std::move(after));
  // min_element under better picks the highest score, and on ties the earliest game.
  const ScoreLine& best = *std::min_element(after.begin(), after.end(), better);
  std::size_t place = 1;
  for (const ScoreLine& s : after) place += s.score > game.score;
  return "Your best: " + std::to_string(best.score) + " on " + localTime(best.when, "%Y-%m-%d") +
         "; this game: " + ordinal(place) + " of " + std::to_string(after.size()) + ".";
}

std::string recordTable(const std::vector<ScoreLine>& lines) {
  if (lines.empty()) return "No finished games in the record yet.\n";
  std::vector<ScoreLine> sorted = lines;
  std::stable_sort(sorted.begin(), sorted.end(), better);
  std::string out = "Place  Score  Outcome  Date              Rooms  Kills  Treasure\n";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const ScoreLine& s = sorted[i];
    char row[160];
    std::snprintf(row, sizeof row, "%5s  %5d  %-7s  %s  %5d  %5d  %8d\n", ordinal(i + 1).c_str(),
                  s.score, s.escaped ? "escaped" : "died",
                  localTime(s.when, "%Y-%m-%d %H:%M").c_str(), s.rooms, s.kills, s.treasure);
    out += row;
  }
  return out;
}

// The count covers every line, while at most `most` of the best are listed.
std::string recordSummary(const std::vector<ScoreLine>& lines, std::size_t most) {
  if (lines.empty()) return "No finished games in the record yet.";
  std::vector<ScoreLine> sorted = lines;
  std::stable_sort(sorted.begin(), sorted.end(), better);
  std::string out = std::to_string(lines.size()) + (lines.size() == 1 ? " game" : " games") +
                    " in the record; the best:";
  for (std::size_t i = 0; i < sorted.size() && i < most; ++i) {
    const ScoreLine& s = sorted[i];
    out += "\n" + ordinal(i + 1) + ": " + std::to_string(s.score) + ", " +
           (s.escaped ? "escaped" : "died") + " on " + localTime(s.when, "%Y-%m-%d %H:%M") + " (" +
           std::to_string(s.rooms) + " rooms, " + std::to_string(s.kills) + " kills, " +
           std::to_string(s.treasure) + " treasure)";
  }
  return out;
}

}  // namespace mordavel
