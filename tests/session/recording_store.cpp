/*
 * An in-memory Store that keeps each item's bytes in maps, so session code can be run against disk
 * failures without files. Every call that locks, writes, appends or moves passes through fails,
 * which logs it in calls and fails only the one whose position equals failAt. Reads go through
 * lookUp, where refused items win over kept bytes, and story reads are tallied by noteRead.
 * moveAside moves a game's state and story away together under one numbered name, while setAside
 * moves them into backup.
 */
#include "session/recording_store.h"

#include <algorithm>

namespace mordavel::testing {

namespace {

const char* nameOf(Store::Item item) {
  switch (item) {
    case Store::Item::State:
      return "state";
    case Store::Item::Story:
      return "story";
    case Store::Item::Scores:
      return "scores";
    case Store::Item::Settings:
      return "settings";
  }
  return "?";
}

// State and story count as one game, so they are moved aside together.
bool isGame(Store::Item item) { return item == Store::Item::State || item == Store::Item::Story; }

}  // namespace

// The call is logged before the check, so failAt counts every logged call, the failing one
// included: failAt 3 fails only the third, and later calls succeed again.
bool RecordingStore::fails(const std::string& call, std::string& error) {
  calls.push_back(call);
  if (static_cast<int>(calls.size()) != failAt) return false;
  ++failed;
  error = "no room left for " + call;
  return true;
}

Store::Access RecordingStore::lockGame(std::string& problem) {
  // Only a Keeping lock is logged and can fail; Elsewhere is returned without a logged call.
  if (access == Access::Keeping && fails("lock game", problem)) return Access::Unusable;
  if (access == Access::Unusable) problem = "the store refuses";
  return access;
}

bool RecordingStore::lockScores(std::string& error) {
  if (fails("lock scores", error)) return false;
  scoresLocked = true;
  return true;
}

// A refused entry wins even when bytes are kept for the item.
const std::string* RecordingStore::lookUp(Item item, Read& out) const {
  if (const auto bad = refused.find(item); bad != refused.end()) {
    out.outcome = Read::Outcome::Refused;
    out.why = bad->second;
    return nullptr;
  }
  const auto kept = items.find(item);
  return kept == items.end() ? nullptr : &kept->second;
}

// Reads are never logged in calls and never fail through failAt.
Store::Read RecordingStore::read(Item item, std::size_t most) {
  Read out;
  const std::string* kept = lookUp(item, out);
  if (!kept) return out;
  if (kept->size() > most) {
    out.outcome = Read::Outcome::Refused;
    out.why = "it is too large";
    return out;
  }
  out.outcome = Read::Outcome::Read;
  out.bytes = *kept;
  noteRead(item, 0, out.bytes.size());
  return out;
}

Store::Read RecordingStore::readRange(Item item, std::uint64_t at, std::size_t length) {
  Read out;
  const std::string* kept = lookUp(item, out);
  if (!kept) return out;
  // With 100 bytes kept, at 90 and length 20 is refused rather than cut short.
  if (kept->size() < at || kept->size() - at < length) {
    out.outcome = Read::Outcome::Refused;
    out.why = "it is shorter than it should be";
    return out;
  }
  out.outcome = Read::Outcome::Read;
  out.bytes = kept->substr(static_cast<std::size_t>(at), length);
  noteRead(item, at, length);
  return out;
}

void RecordingStore::noteRead(Item item, std::uint64_t at, std::size_t bytes) {
  if (item != Item::Story) return;
  storyRead += bytes;
  mostStoryRead = std::max(mostStoryRead, bytes);
  // An empty read leaves storyReadFrom at its UINT64_MAX start.
  if (bytes > 0) storyReadFrom = std::min(storyReadFrom, at);
}


bool RecordingStore::write(Item item, std::string_view bytes, std::string& error) {
  if (fails(std::string("write ") + nameOf(item), error)) return false;
  items[item] = std::string(bytes);
  return true;
}

bool RecordingStore::append(Item item, std::uint64_t at, std::string_view bytes,
                            std::string& error) {
  if (fails(std::string("append ") + nameOf(item), error)) return false;
  std::string& kept = items[item];
  // Bytes past at are dropped first: with 120 kept and at 100, the append follows byte 100.
  kept.resize(std::min<std::uint64_t>(kept.size(), at));
  if (kept.size() < at) {
    error = "there is a hole before it";
    return false;
  }
  kept += bytes;
  return true;
}

std::string RecordingStore::moveAside(Item item, std::string& error) {
  if (fails(std::string("move aside ") + nameOf(item), error)) return "";
  // The first game moved away is named game.broken-1, the next game.broken-2.
  const std::string name = (isGame(item) ? "game" : nameOf(item)) + std::string(".broken-") +
                           std::to_string(aside.size() + 1);
  Items& moved = aside[name];
  for (Item each : {Item::State, Item::Story, Item::Scores, Item::Settings}) {
    if (isGame(each) != isGame(item) || (!isGame(item) && each != item)) continue;
    if (const auto kept = items.find(each); kept != items.end()) {
      moved[each] = kept->second;
      items.erase(kept);
    }
    // Clearing refused makes the item read as absent afterwards.
    refused.erase(each);
  }
  return name;
}

bool RecordingStore::setAside(std::string& error) {
  // With no state kept, nothing is logged and nothing can fail.
  if (!items.count(Item::State)) return true;
  if (fails("set aside", error)) return false;
  backup.clear();
  for (Item each : {Item::State, Item::Story}) {
    if (const auto kept = items.find(each); kept != items.end()) {
      backup[each] = kept->second;
      items.erase(kept);
    }
  }
  return true;
}

std::string RecordingStore::where(Item item) const { return std::string("the ") + nameOf(item); }

}  // namespace mordavel::testing
