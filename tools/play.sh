#!/usr/bin/env bash
# Installs what building and playing need, builds the game (later runs
# reuse the build) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The window needs an X display: say so before installing or building.
if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set): Mordavel needs a desktop to open its window." >&2
  exit 1
fi
if [[ "$DISPLAY" =~ ^:([0-9]+) ]] && [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
  echo "No X server answers on DISPLAY=$DISPLAY: Mordavel needs a desktop to open its window." >&2
  exit 1
fi

bash tools/install-deps.sh --play
# A game-only build needs no GoogleTest. An existing build folder (made by
# tools/test.sh, say) is reused as it is, with the window switched on.
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DMORDAVEL_WINDOW=ON >/dev/null
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORDAVEL_TESTS=OFF
fi
cmake --build build -j"$(nproc)" --target mordavel
exec build/ui/fltk/mordavel
