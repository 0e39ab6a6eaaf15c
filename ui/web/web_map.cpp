// The castle's map for the page (web_map.js): the plan the window draws, as
// JSON, with the words the terminal prints.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "castle/castle_map.h"
#include "ui/layout.h"
#include "ui/map_plan.h"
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

void numbers(std::string& out, std::initializer_list<int> values) {
  const char* comma = "";
  out += '[';
  for (const int v : values) out += std::exchange(comma, ",") + std::to_string(v);
  out += ']';
}

void box(std::string& out, const PlanBox& b) { numbers(out, {b.x, b.y, b.w, b.h}); }

void triangle(std::string& out, const PlanTriangle& t) {
  const auto& [a, b, c] = t.points;
  numbers(out, {a.x, a.y, b.x, b.y, c.x, c.y});
}

void label(std::string& out, const PlanLabel& l) {
  out += "{\"box\":";
  box(out, l.box);
  out += ",\"text\":";
  quoted(out, l.text);
  out += ",\"halves\":[";
  for (std::size_t i = 0; i < l.halves.size(); ++i) {
    if (i) out += ',';
    quoted(out, l.halves[i]);
  }
  out += std::string("],\"bold\":") + (l.bold ? "true" : "false") + "}";
}

// Each item of a list, comma between.
template <typename T, typename Write>
void list(std::string& out, const char* name, const std::vector<T>& items, Write write) {
  out += std::string(",\"") + name + "\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    write(items[i]);
  }
  out += ']';
}

// The plan (ui/map_plan.h) as the window draws it at its opening size, in
// its pixels; boxes are [x,y,w,h], triangles [x1,y1,x2,y2,x3,y3]:
// {"area":box,"drawn":box,"nameSize","headingSize","headings":[label],
//  "exits":[[x1,y1,x2,y2]],"arrows":[triangle],
//  "rooms":[{"id","box","here","border","name":label,
//            "stairs":[{"points":triangle,"filled"}]}],
//  "lines":["the terminal's words",...]}
// where a label is {"box","text","halves":[] or [first, second],"bold"}.
std::string mapJson(const CastleMap& map) {
  // The window's story is written at 10 at its opening size.
  const MapPlan plan = planMap(map, {0, 0, kPictureWidth, kPictureHeight}, 10);
  std::string out = "{\"area\":";
  box(out, plan.area);
  out += ",\"drawn\":";
  box(out, plan.drawn);
  out += ",\"nameSize\":" + std::to_string(plan.nameSize) +
         ",\"headingSize\":" + std::to_string(plan.headingSize);
  list(out, "headings", plan.headings, [&](const PlanLabel& l) { label(out, l); });
  list(out, "exits", plan.exits, [&](const PlanExit& e) {
    numbers(out, {e.a.x, e.a.y, e.b.x, e.b.y});
  });
  list(out, "arrows", plan.arrows, [&](const PlanTriangle& t) { triangle(out, t); });
  list(out, "rooms", plan.rooms, [&](const PlanRoom& r) {
    out += "{\"id\":" + std::to_string(r.id) + ",\"box\":";
    box(out, r.box);
    out += std::string(",\"here\":") + (r.here ? "true" : "false") +
           ",\"border\":" + std::to_string(r.border) + ",\"name\":";
    label(out, r.name);
    list(out, "stairs", r.stairs, [&](const PlanStair& stair) {
      const PlanTriangle mark = stairMark(r, stair, plan.nameSize);
      out += "{\"points\":";
      triangle(out, mark);
      out += std::string(",\"filled\":") + (mark.filled ? "true" : "false") + "}";
    });
    out += '}';
  });
  list(out, "lines", mapLines(map), [&](const std::string& line) { quoted(out, line); });
  return out + "}";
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
