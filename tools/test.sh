#!/usr/bin/env bash
# Installs what is missing, builds Mordavel and runs every test: the core
# tests, the real window under Xvfb and the web page in headless Chromium,
# then the core again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of the kept game's fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORDAVEL_WINDOW=ON -DMORDAVEL_TESTS=ON
cmake --build build -j"$jobs"
# The web/ tests build the web page's site first (tools/web.sh).
ctest --test-dir build --output-on-failure

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMORDAVEL_SANITIZE=ON -DMORDAVEL_TESTS=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure

# 20 s of what tools/fuzz-keep.sh runs for 30 minutes: it fails on a finding.
bash tools/fuzz-keep.sh 20
