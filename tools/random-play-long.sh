#!/usr/bin/env bash
# The long random play: at least a million presses over at least ten
# thousand games, every event checked, in the AddressSanitizer +
# UndefinedBehaviorSanitizer build. Prints presses per second.
#
#   bash tools/random-play-long.sh [BUILD_DIR]     (default build-sanitize)
#
# Installs the build's and GoogleTest's packages when missing; builds in
# BUILD_DIR and writes nothing else.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."
build="${1:-build-sanitize}"
bash tools/install-deps.sh build-essential cmake libjpeg-dev googletest libgtest-dev
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMORDAVEL_SANITIZE=ON -DMORDAVEL_TESTS=ON \
  -DMORDAVEL_WINDOW=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target mordavel_core_tests
MORDAVEL_RANDOM_PLAY=long "$build/tests/core/mordavel_core_tests" --gtest_filter='RandomPlay.*'
