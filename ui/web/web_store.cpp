#include "ui/web/web_store.h"

#include <emscripten/emscripten.h>

// The storage's side, in web_store.js (Module.page.store). Items are named
// by number as Store::Item numbers them; a call that fails leaves why in
// the store's lastError.
// clang-format off
EM_JS(int, store_lock_game, (), { return Module.page.store.lockGame(); });
// The length in bytes of what is kept: -1 nothing, -2 not what the game keeps.
EM_JS(double, store_length, (int item), { return Module.page.store.length(item); });
// length bytes of the story from at: the same, or -3 when it is shorter.
EM_JS(double, store_story_range, (double at, double length), {
  return Module.page.store.storyRange(at, length);
});
EM_JS(void, store_copy, (int item, char* into), {
  HEAPU8.set(Module.page.store.take(item), into);
});
EM_JS(int, store_write, (int item, const char* bytes, int length), {
  return Module.page.store.write(item, HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
});
EM_JS(int, store_append, (int item, double at, const char* bytes, int length), {
  return Module.page.store.append(item, at, HEAPU8.slice(bytes, bytes + length)) ? 1 : 0;
});
EM_JS(int, store_move_aside, (int item, char* name, int size), {
  const moved = Module.page.store.moveAside(item);
  if (moved) stringToUTF8(moved, name, size);
  return moved ? 1 : 0;
});
EM_JS(int, store_set_aside, (), { return Module.page.store.setAside() ? 1 : 0; });
EM_JS(void, store_last_error, (char* into, int size), {
  stringToUTF8(Module.page.store.lastError || 'this browser refused', into, size);
});
// clang-format on

namespace mordavel {

namespace {

int number(Store::Item item) { return static_cast<int>(item); }

std::string lastError() {
  char text[256] = "";
  store_last_error(text, sizeof text);
  return text;
}

bool done(int ok, std::string& error) {
  if (!ok) error = lastError();
  return ok != 0;
}

// What the storage took out for item: got bytes, or what the codes say.
Store::Read taken(int item, double got, std::size_t most) {
  Store::Read out;
  if (got == -1) return out;
  if (got < 0 || got > static_cast<double>(most)) {
    out.outcome = Store::Read::Outcome::Refused;
    out.why = got == -2   ? "it is not what the game keeps"
              : got == -3 ? "it is shorter than it should be"
                          : "it is too large";
    return out;
  }
  out.outcome = Store::Read::Outcome::Read;
  out.bytes.assign(static_cast<std::size_t>(got), '\0');
  if (got > 0) store_copy(item, out.bytes.data());
  return out;
}

}  // namespace

Store::Access WebStore::lockGame(std::string& problem) {
  const int access = store_lock_game();
  if (access == 2) problem = lastError();
  return access == 0 ? Access::Keeping : access == 1 ? Access::Elsewhere : Access::Unusable;
}

// The browser's storage is written by one tab at a time.
bool WebStore::lockScores(std::string&) { return true; }

Store::Read WebStore::read(Item item, std::size_t most) {
  return taken(number(item), store_length(number(item)), most);
}

Store::Read WebStore::readRange(Item item, std::uint64_t at, std::size_t length) {
  if (item != Item::Story) return Store::readRange(item, at, length);
  return taken(number(item),
               store_story_range(static_cast<double>(at), static_cast<double>(length)), length);
}

bool WebStore::write(Item item, std::string_view bytes, std::string& error) {
  return done(store_write(number(item), bytes.data(), static_cast<int>(bytes.size())), error);
}

bool WebStore::append(Item item, std::uint64_t at, std::string_view bytes, std::string& error) {
  return done(store_append(number(item), static_cast<double>(at), bytes.data(),
                           static_cast<int>(bytes.size())),
              error);
}

std::string WebStore::moveAside(Item item, std::string& error) {
  char name[128] = "";
  if (!done(store_move_aside(number(item), name, sizeof name), error)) return {};
  return name;
}

bool WebStore::setAside(std::string& error) { return done(store_set_aside(), error); }

std::string WebStore::where(Item) const { return "this browser's storage"; }

}  // namespace mordavel
