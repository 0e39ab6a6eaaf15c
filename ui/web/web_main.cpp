// Mordavel in a web page: the page starts the game (web_start) once it
// knows whether this page keeps it and has brought in the part of the kept
// story the game reads, and then sends it its events.
#include <emscripten/emscripten.h>

#include "ui/web/web_platform.h"

extern "C" EMSCRIPTEN_KEEPALIVE void web_start() { mordavel::playInPage(); }
// Asked before web_start: the page brings the kept story in from there.
extern "C" EMSCRIPTEN_KEEPALIVE double web_story_read_from() {
  return mordavel::keptStoryReadFrom();
}

int main() { return 0; }
