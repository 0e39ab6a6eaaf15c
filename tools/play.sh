#!/usr/bin/env bash
# Installs what building and playing need, builds the game (later runs
# reuse the build) and starts it: the window, or with --text the terminal
# game. Any further arguments go to the game.
#
#   bash tools/play.sh [--text] [ARGUMENTS...]
set -euo pipefail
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
    exit 1
  fi
  if [[ "$DISPLAY" =~ ^:([0-9]+) ]] && [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
    echo "No X server answers on DISPLAY=$DISPLAY: Mordavel needs a desktop to open its window." >&2
    echo "To play in this terminal instead: bash tools/play.sh --text" >&2
    exit 1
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
