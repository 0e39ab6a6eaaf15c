#!/usr/bin/env bash
# Installs what building and playing need, builds the game (later runs
# reuse the build) and starts it: the window, or with --text the terminal
# game. Any further arguments go to the game.
#
#   bash tools/play.sh [--text] [ARGUMENTS...]
#
# Installs with apt-get, saying what first: the compiler, CMake, FLTK,
# libjpeg, fontconfig, groff, the story's fonts and xdg-utils. Writes the
# build in build/; the game keeps its own files in the XDG folders.
# Ends with the game's exit status (mordavel --help lists them), or 4 when
# there is no display for the window.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."

window=build/ui/fltk/mordavel
text=build/ui/text/mordavel-text

program=$window
if [ "${1:-}" = --text ]; then
  program=$text
  shift
fi

# The window needs an X display: say so before installing or building.
if [ "$program" = "$window" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "No X display (DISPLAY is not set): Mordavel needs a desktop to open its window." >&2
    echo "To play in this terminal instead: bash tools/play.sh --text" >&2
    exit 4
  fi
  if [[ "$DISPLAY" =~ ^:([0-9]+) ]] && [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
    echo "No X server answers on DISPLAY=$DISPLAY: Mordavel needs a desktop to open its window." >&2
    echo "To play in this terminal instead: bash tools/play.sh --text" >&2
    exit 4
  fi
fi

bash tools/install-deps.sh --play
# A game-only build needs no GoogleTest. An existing build folder (made by
# tools/test.sh, say) is reused as it is, with the window switched on.
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DMORDAVEL_WINDOW=ON >/dev/null
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORDAVEL_TESTS=OFF
fi
# Both programs, whichever is played: the other is there for next time.
cmake --build build -j"$(nproc)" --target mordavel mordavel-text
exec "$program" "$@"
