// Writes the page's share of the fixed keys and of the window's layout, run
// when the site is built so that the page can never tell another story
// than the window and the terminal: the fixed buttons (in the window's
// order), their letters for the page's hint line, their boxes and the
// column's own measures (web_inline.cmake writes them into the page and its
// style), and the letters for the page's script (web_fixed_keys.js).
//   web_keys_table PAGE.cmake KEYS.js   writes both
//   web_keys_table --json               prints the table, for the tests
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/fixed_keys.h"
#include "ui/layout.h"

namespace {

using namespace mordavel;

Box boxOf(const WindowLayout& l, WidgetId id) {
  switch (id) {
    case widget::VisitURLBtn: return l.visit;
    case widget::InstructionBtn: return l.instructions;
    case widget::ConsumeBtn: return l.consume;
    case widget::StatsBtn: return l.stats;
    case widget::InventoryBtn: return l.inventory;
    default: return l.restart;
  }
}

// The window's fixed buttons, row by row from the top, left to right.
std::vector<FixedKey> inWindowOrder(const WindowLayout& l) {
  std::vector<FixedKey> keys(std::begin(kFixedKeys), std::end(kFixedKeys));
  std::sort(keys.begin(), keys.end(), [&l](const FixedKey& a, const FixedKey& b) {
    const Box p = boxOf(l, a.id), q = boxOf(l, b.id);
    return p.y != q.y ? p.y < q.y : p.x < q.x;
  });
  return keys;
}

// As the page's hint names them: the game's own buttons, then the two that
// lead out of it (the web site, the instructions).
std::string hintLetters() {
  std::vector<FixedKey> keys(std::begin(kFixedKeys), std::end(kFixedKeys));
  std::sort(keys.begin(), keys.end(), [](const FixedKey& a, const FixedKey& b) {
    const bool aOut = a.id < widget::ConsumeBtn, bOut = b.id < widget::ConsumeBtn;
    return aOut != bOut ? bOut : a.id < b.id;
  });
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += i + 1 == keys.size() ? " and " : ", ";
    out += keys[i].letter;
  }
  return out;
}

std::string px(int value) { return value == 0 ? "0" : std::to_string(value) + "px"; }

// The buttons and their boxes, for web_inline.cmake. The page's column
// starts at the picture's corner (web_page.css).
std::string pageParts() {
  const WindowLayout l = layoutFor(kWindowWidth, kWindowHeight, kPictureWidth);
  std::string buttons, boxes;
  for (const FixedKey& key : inWindowOrder(l)) {
    const std::string id = std::to_string(key.id), letter(1, key.letter);
    if (!buttons.empty()) buttons += "\n      ";
    buttons += "<button type=\\\"button\\\" data-id=\\\"" + id + "\\\" data-key=\\\"" + letter +
               "\\\" hidden></button>";
    const Box b = boxOf(l, key.id);
    if (!boxes.empty()) boxes += "\n  ";
    boxes += "#fixed button[data-key=\\\"" + letter + "\\\"] { left: " + px(b.x - l.picture.x) +
             "; top: " + px(b.y - l.picture.y) + "; width: " + px(b.w) + "; }";
  }
  // The column's width, the picture's height and the action rows.
  const Box first = actionButtonBox(kWindowWidth, kWindowHeight, kPictureWidth, 0);
  const Box second = actionButtonBox(kWindowWidth, kWindowHeight, kPictureWidth, 1);
  const std::string column = "--column-width: " + px(l.picture.w) + "; --picture-height: " +
                             px(l.picture.h) + "; --first-row: " + px(first.y - l.picture.y) +
                             "; --row-step: " + px(second.y - first.y) + ";";
  return "set(FIXED_BUTTONS \"" + buttons + "\")\nset(FIXED_BOXES \"" + boxes +
         "\")\nset(COLUMN \"" + column + "\")\nset(KEY_HINTS \"" + hintLetters() + "\")\n";
}

std::string scriptPart() {
  std::string keys;
  for (const FixedKey& key : kFixedKeys) {
    keys += keys.empty() ? "" : ", ";
    keys += "{letter: '" + std::string(1, key.letter) + "', id: " + std::to_string(key.id) + "}";
  }
  std::string restart;
  for (const FixedKey& key : kFixedKeys)
    if (key.id == widget::RestartGameBtn) restart = std::string(1, key.letter);
  return "// Written when the site is built, from ui/fixed_keys.h (web_keys_table.cpp).\n"
         "export const kFixedKeys = [" + keys + "];\n"
         "export const kRestartKey = '" + restart + "';\n"
         "export const kMapKey = '" + std::string(1, kMapKey) + "';\n";
}

std::string json() {
  std::string keys;
  for (const FixedKey& key : kFixedKeys) {
    keys += keys.empty() ? "" : ", ";
    keys += "{\"letter\": \"" + std::string(1, key.letter) + "\", \"id\": " + std::to_string(key.id) + "}";
  }
  return "{\"keys\": [" + keys + "], \"map\": \"" + std::string(1, kMapKey) + "\"}\n";
}

bool write(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--json") {
    std::fputs(json().c_str(), stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs("usage: web_keys_table PAGE.cmake KEYS.js | --json\n", stderr);
    return 2;
  }
  if (!write(argv[1], pageParts()) || !write(argv[2], scriptPart())) {
    std::perror("web_keys_table");
    return 1;
  }
  return 0;
}
