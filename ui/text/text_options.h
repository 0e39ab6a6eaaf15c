// The command line of the terminal game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mordavel {

struct TextOptions {
  bool help = false;
  bool version = false;
  // A new game even when one is kept (the kept one becomes the backup).
  bool newGame = false;
  // Print the record of finished games and end.
  bool scores = false;
  // The clock's start when the game is to be reproducible.
  std::optional<std::uint32_t> seed;
  // Where the whole session is written at the end; empty for nowhere.
  std::string transcript;
};

// Reads argv into options. Returns an empty string, or the message that
// tells what is wrong (one or two lines, ending in a newline).
std::string parseTextOptions(int argc, const char* const* argv, TextOptions& options);

extern const char* const kTextHelp;

}  // namespace mordavel
