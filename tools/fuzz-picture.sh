#!/usr/bin/env bash
# Fuzzes the picture loader (walk, limits, decoding, cut and scale) with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, seeded
# with every small file of the picture table.
#
#   bash tools/fuzz-picture.sh [duration]          e.g. 30m (the default), 2h, 600 (seconds)
#   bash tools/fuzz-picture.sh --check [duration]  the short form tools/test.sh runs (20 s):
#                                                  stops and fails at the first finding
#
# Configures and builds the fuzz targets (-DMORDAVEL_FUZZ=ON, clang) in
# build-fuzz-picture/ (or $FUZZ_BUILD). A long run saves crashing, slow
# (over 2 s) and memory-hungry inputs in its findings/ folder and goes on;
# its corpus grows in corpus/ and is reused by the next run. A check runs
# on the seeds alone and keeps nothing but a finding.
# Installs clang-14, its fuzzer runtime, libjpeg and GoogleTest when missing.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
duration="${1:-$($check && echo 20 || echo 30m)}"
case "$duration" in
  *h) seconds=$(( ${duration%h} * 3600 )) ;;
  *m) seconds=$(( ${duration%m} * 60 )) ;;
  *s) seconds=${duration%s} ;;
  *) seconds=$duration ;;
esac
build="${FUZZ_BUILD:-build-fuzz-picture}"

bash tools/install-deps.sh build-essential cmake clang-14 libclang-rt-14-dev libjpeg-dev \
  googletest libgtest-dev
CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORDAVEL_FUZZ=ON \
  -DMORDAVEL_TESTS=ON -DMORDAVEL_WINDOW=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target picture_fuzzer make_picture_seeds >/dev/null
fuzzer="$build/tests/picture/picture_fuzzer"

rm -rf "$build/seeds"
"$build/tests/picture/make_picture_seeds" "$build/seeds"
mkdir -p "$build/findings"
limits=(-timeout=2 -rss_limit_mb=1024 -max_len=65536 -max_total_time="$seconds"
        -artifact_prefix="$build/findings/" -print_final_stats=1)

if $check; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  # New inputs go to the scratch corpus; the first finding ends the run.
  "$fuzzer" "$scratch" "$build/seeds" "${limits[@]}"
  exit
fi

# One worker (the machine is shared); a finding is saved and the run goes on.
# The run fails when it found anything new.
mkdir -p "$build/corpus"
before=$(find "$build/findings" -type f | wc -l)
"$fuzzer" "$build/corpus" "$build/seeds" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "${limits[@]}"
found=$(( $(find "$build/findings" -type f | wc -l) - before ))
echo "new findings: $found in $build/findings"
[ "$found" -eq 0 ]
