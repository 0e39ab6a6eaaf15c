// Mordavel in a web page: the game starts when the page has loaded it and
// then answers the page's events; main returns, the page stays.
#include "ui/web/web_platform.h"

int main() {
  mordavel::playInPage();
  return 0;
}
