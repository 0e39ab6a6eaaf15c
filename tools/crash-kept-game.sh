#!/usr/bin/env bash
# The long crash run of the kept game: the real terminal game killed with
# SIGKILL at random moments RUNS times in a row (many while it writes),
# each next start checked to go on with a whole game and never be told its
# file is broken. tools/test.sh runs a short form (30 kills).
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
