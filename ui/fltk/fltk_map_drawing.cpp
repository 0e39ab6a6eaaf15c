#include "ui/fltk/fltk_map_drawing.h"

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "ui/map_plan.h"

namespace mordavel {

namespace {

const Fl_Color kParchment = fl_rgb_color(0xF4, 0xEC, 0xD8);
const Fl_Color kRoom = fl_rgb_color(0xFF, 0xFD, 0xF6);
const Fl_Color kHere = fl_rgb_color(0xF2, 0xC1, 0x4E);
const Fl_Color kInk = fl_rgb_color(0x3A, 0x2E, 0x22);
constexpr Fl_Font kFont = FL_HELVETICA;
// Below the smallest readable size only where nothing else fits.
constexpr int kTiniestText = 5;

Fl_Font fontOf(const PlanLabel& label) { return label.bold ? kFont + FL_BOLD : kFont; }

// The label as it is written at this size in its box: whole, or its two
// halves on two lines; "" when neither fits.
std::string writtenAt(const PlanLabel& label, int size) {
  fl_font(fontOf(label), size);
  const auto narrow = [&](const std::string& line) {
    return fl_width(line.c_str()) <= label.box.w;
  };
  if (fl_height() <= label.box.h && narrow(label.text)) return label.text;
  if (label.halves.size() == 2 && 2 * fl_height() <= label.box.h && narrow(label.halves[0]) &&
      narrow(label.halves[1]))
    return label.halves[0] + "\n" + label.halves[1];
  return "";
}

// The largest size up to `most` at which every label fits its box: the
// readable sizes first, then smaller ones only if even the smallest
// readable does not fit.
int sizeFitting(const std::vector<const PlanLabel*>& labels, int most) {
  int size = std::max(most, kSmallestMapText);
  const auto allFit = [&] {
    return std::all_of(labels.begin(), labels.end(),
                       [&](const PlanLabel* label) { return !writtenAt(*label, size).empty(); });
  };
  while (size > kTiniestText && !allFit()) --size;
  return size;
}

void drawLabel(const PlanLabel& label, int size, Fl_Align align) {
  std::string text = writtenAt(label, size);
  // Nothing fits at the tiniest size: the halves, kept to the box.
  if (text.empty())
    text = label.halves.size() == 2 ? label.halves[0] + "\n" + label.halves[1] : label.text;
  fl_font(fontOf(label), size);
  fl_push_clip(label.box.x, label.box.y, label.box.w, label.box.h);
  fl_draw(text.c_str(), label.box.x, label.box.y, label.box.w, label.box.h, align);
  fl_pop_clip();
}

void drawTriangle(const PlanTriangle& t) {
  const auto& [a, b, c] = t.points;
  if (t.filled)
    fl_polygon(a.x, a.y, b.x, b.y, c.x, c.y);
  else
    fl_loop(a.x, a.y, b.x, b.y, c.x, c.y);
}

void drawHeadings(const MapPlan& plan) {
  std::vector<const PlanLabel*> labels;
  for (const PlanLabel& heading : plan.headings) labels.push_back(&heading);
  const int size = sizeFitting(labels, plan.headingSize);
  fl_color(kInk);
  for (const PlanLabel& heading : plan.headings)
    drawLabel(heading, size, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

void drawExits(const MapPlan& plan) {
  fl_color(kInk);
  fl_line_style(FL_SOLID, 2);
  for (const PlanExit& exit : plan.exits) fl_line(exit.a.x, exit.a.y, exit.b.x, exit.b.y);
  // Outlined as thick as the lines, so that the heads stand out.
  for (const PlanTriangle& arrow : plan.arrows) drawTriangle(arrow);
  fl_line_style(0);
}

// The rooms, their names all at one size: as large as the story's text
// where every one fits its box.
void drawRooms(const MapPlan& plan) {
  std::vector<const PlanLabel*> names;
  for (const PlanRoom& room : plan.rooms) names.push_back(&room.name);
  const int size = sizeFitting(names, plan.nameSize);
  for (const PlanRoom& room : plan.rooms) {
    const PlanBox& c = room.box;
    fl_color(room.here ? kHere : kRoom);
    fl_rectf(c.x, c.y, c.w, c.h);
    fl_color(kInk);
    fl_line_style(FL_SOLID, room.border);
    fl_rect(c.x, c.y, c.w, c.h);
    fl_line_style(0);
    drawLabel(room.name, size, FL_ALIGN_CENTER);
    for (const PlanStair& stair : room.stairs) drawTriangle(stairMark(room, stair, size));
  }
}

}  // namespace

void drawCastleMap(const CastleMap& map, int x, int y, int w, int h, int textSize) {
  fl_color(kParchment);
  fl_rectf(x, y, w, h);
  const MapPlan plan = planMap(map, {x, y, w, h}, textSize);
  fl_push_clip(x, y, w, h);
  drawHeadings(plan);
  drawExits(plan);
  drawRooms(plan);
  fl_pop_clip();
}

}  // namespace mordavel
