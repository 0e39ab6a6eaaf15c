// mordavel-text: the game in a terminal, for screen readers and scripts.
#include <iostream>

#include "os/command_line.h"
#include "ui/text/text_loop.h"
#include "ui/text/text_options.h"

int main(int argc, char** argv) {
  mordavel::TextOptions options;
  if (const std::string error = mordavel::parseTextOptions(argc, argv, options); !error.empty()) {
    std::cerr << error;
    return 2;
  }
  if (options.help) {
    std::cout << mordavel::kTextHelp;
    return 0;
  }
  if (options.version) {
    std::cout << mordavel::versionLine("mordavel-text");
    return 0;
  }
  return mordavel::playInTerminal(options);
}
