#!/usr/bin/env bash
# The whole fault sweep of the kept files: a game of two runs (the settings
# written and a few moves, then on to the game over and the score record)
# played once for every system call under the kept files, with that call
# failing, first with EIO (a failing disk) then with ENOSPC (a full one),
# then once for every call with the disk full from that call on (it stays
# full until the game's two runs are over).
# After each, the player was told, and the kept game, the settings and the
# record are whole and go on. The test command runs a sample of the calls.
#
#   bash tools/fault-sweep.sh [BUILD_DIR]     (default: build-faults)
#
# Installs the build's and GoogleTest's packages when missing; builds in
# BUILD_DIR; every game it plays has a home of its own in a scratch folder.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."
build="${1:-build-faults}"
bash tools/install-deps.sh build-essential cmake libjpeg-dev googletest libgtest-dev
cmake -S . -B "$build" -DMORDAVEL_WINDOW=OFF -DMORDAVEL_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target mordavel_fault_sweep_tests
sweep="$build/tests/stores/mordavel_fault_sweep_tests"
for error in EIO ENOSPC; do
  echo "every call failing with $error:"
  MORDAVEL_FAULT_EVERY=1 MORDAVEL_FAULT_ERRNO="$error" "$sweep" --gtest_filter='*EveryCallThatFails*'
done
echo "the disk full from every call on:"
MORDAVEL_FAULT_EVERY=1 "$sweep" --gtest_filter='*StaysFull*'
