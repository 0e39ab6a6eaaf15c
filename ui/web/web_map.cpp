// The castle's map for the page (web_map.js): the core's map as JSON, with
// the words the terminal prints.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "app/game.h"
#include "castle/castle_map.h"
#include "ui/web/web_platform.h"

namespace mordavel {

namespace {

// The names and lines are the game's own plain words; quotes, backslashes
// and control characters are escaped all the same.
void quoted(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// {"floors":[...],"rooms":[{"id","name","floor","column","row","here",
// "exits":[{"direction","to","known","oneWay"}]}],"lines":[...]}; to is 0
// towards a room not yet entered.
std::string mapJson(const CastleMap& map) {
  std::string out = "{\"floors\":[";
  for (int f = 0; f < kFloors; ++f) {
    if (f) out += ',';
    quoted(out, kFloorNames[f]);
  }
  out += "],\"rooms\":[";
  for (std::size_t i = 0; i < map.rooms.size(); ++i) {
    const MapRoom& r = map.rooms[i];
    if (i) out += ',';
    out += "{\"id\":" + std::to_string(r.id) + ",\"name\":";
    quoted(out, r.name);
    out += ",\"floor\":" + std::to_string(static_cast<int>(r.floor)) +
           ",\"column\":" + std::to_string(r.column) + ",\"row\":" + std::to_string(r.row) +
           ",\"here\":" + (r.here ? "true" : "false") + ",\"exits\":[";
    for (std::size_t e = 0; e < r.exits.size(); ++e) {
      const MapExit& x = r.exits[e];
      if (e) out += ',';
      out += "{\"direction\":" + std::to_string(x.direction) + ",\"to\":" + std::to_string(x.to) +
             ",\"oneWay\":" + (x.oneWay ? "true" : "false") + "}";
    }
    out += "]}";
  }
  out += "],\"lines\":[";
  const std::vector<std::string> lines = mapLines(map);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ',';
    quoted(out, lines[i]);
  }
  return out + "]}";
}

}  // namespace

}  // namespace mordavel

// clang-format off
EM_JS(void, page_map, (const char* json), { Module.page.map(JSON.parse(UTF8ToString(json))); });
// clang-format on

extern "C" {
// Hands the page the map of its game, as it stands (Module.page.map).
EMSCRIPTEN_KEEPALIVE void web_map() {
  const mordavel::Game* game = mordavel::gameInPage();
  const std::string json =
      mordavel::mapJson(game ? mordavel::castleMap(*game) : mordavel::CastleMap{});
  page_map(json.c_str());
}
}
