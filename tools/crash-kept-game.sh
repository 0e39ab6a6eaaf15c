#!/usr/bin/env bash
# The long crash run of the kept game: the real terminal game run RUNS
# times in a row, most runs killed with SIGKILL at a random moment (many
# while it writes), and each next start made without --seed so it reads what
# the last left: it must go on with a whole game, never be told its file is
# broken, and never go back past a keep the player was told of.
# tools/test.sh runs a short form (30 runs).
#
#   bash tools/crash-kept-game.sh [RUNS] [BUILD_DIR]     (defaults: 500, build-crash)
#
# Installs the build's and GoogleTest's packages when missing; builds in
# BUILD_DIR; every game it plays has a home of its own in a scratch folder.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."
runs="${1:-500}"
build="${2:-build-crash}"
bash tools/install-deps.sh build-essential cmake libjpeg-dev googletest libgtest-dev
cmake -S . -B "$build" -DMORDAVEL_WINDOW=OFF -DMORDAVEL_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target mordavel_text_tests
MORDAVEL_CRASH_RUNS="$runs" "$build/tests/text/mordavel_text_tests" --gtest_filter='TextCrash.*'
