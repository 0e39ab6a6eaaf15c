#!/usr/bin/env bash
# Installs what is missing, builds Mordavel and runs every test: the core
# tests, the real window under Xvfb and the web page in headless Chromium,
# then everything again, built by clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer: gcc builds the first and clang the second, so
# both compilers' warnings are seen, and the second fails on any.
# The long runs are kept from rotting by their short forms: the benchmarks
# are built with the rest, the kept game's and the picture's fuzzers are
# built and run for 20 seconds each, and a sample of tools/fault-sweep.sh
# (a whole game with a call under the kept files failing) runs with the
# stores' tests, in both builds.
#
#   bash tools/test.sh
#
# Installs with apt-get, saying what first, everything tools/install-deps.sh
# lists (some 570 packages on a bare machine) and the web checkers from npm;
# writes the builds in build/, build-sanitize/, build-web/ and the
# fuzzers' build-fuzz-*/ folders.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
jobs="$(nproc)"
# ccache keeps what each build compiled, for the next run of this script
# in any clone on this machine: the paths inside the tree are taken as
# relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORDAVEL_WINDOW=ON -DMORDAVEL_TESTS=ON \
  -DMORDAVEL_BENCH=ON "${launcher[@]}"
cmake --build build -j"$jobs"
# The web/ tests build the web page's site first (tools/web.sh).
ctest --test-dir build --output-on-failure

# The window and its tests are built here too, but the tests through the
# real window (labelled real-window, and the lifetime bench's short round)
# run in the first build only: each starts Xvfb and the game, and under the
# sanitizers they would add far more than a few minutes. The window's own
# widgets, tested inside the test process (fltk/InProcessWindow and the
# story view's), do run here.
cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
  -DMORDAVEL_SANITIZE=ON -DMORDAVEL_WERROR=ON -DMORDAVEL_WINDOW=ON -DMORDAVEL_TESTS=ON \
  -DMORDAVEL_BENCH=ON "${launcher[@]}"
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -LE real-window -E '^bench/LifetimeQuick$'

# 20 s of what tools/fuzz-keep.sh runs for 30 minutes: it fails on a finding.
bash tools/fuzz-keep.sh 20
# 10 s of the score record's and the settings' readers under the fuzzer.
bash tools/fuzz-keep.sh --texts 10
# 20 s of the picture fuzzer on its seeds alone: it fails on a finding.
bash tools/fuzz-picture.sh --check 20
