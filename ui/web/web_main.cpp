// Mordavel in a web page: the page starts the game (web_start) once it
// knows whether this page keeps it, and then sends it its events.
#include <emscripten/emscripten.h>

#include "ui/web/web_platform.h"

extern "C" EMSCRIPTEN_KEEPALIVE void web_start() { mordavel::playInPage(); }

int main() { return 0; }
