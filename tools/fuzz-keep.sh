#!/usr/bin/env bash
# Fuzzes the kept game's loader (the frame, the payload's reading, the rules,
# and the restored game playing on) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, seeded with the table of bad kept games and
# real snapshots of seeded games.
#
#   bash tools/fuzz-keep.sh [duration]     e.g. 30m (the default), 2h, 600 (seconds)
#
# Builds in build-fuzz-keep/ (or $FUZZ_BUILD). Crashing, slow (over 2 s) and
# memory-hungry inputs land in its findings/ folder; the corpus grows in
# corpus/ and is reused by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

duration="${1:-30m}"
case "$duration" in
  *h) seconds=$(( ${duration%h} * 3600 )) ;;
  *m) seconds=$(( ${duration%m} * 60 )) ;;
  *s) seconds=${duration%s} ;;
  *) seconds=$duration ;;
esac
build="${FUZZ_BUILD:-build-fuzz-keep}"

bash tools/install-deps.sh build-essential cmake clang-14 libclang-rt-14-dev libjpeg-dev \
  googletest libgtest-dev

CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORDAVEL_FUZZ=ON \
  -DMORDAVEL_TESTS=ON -DMORDAVEL_WINDOW=OFF >/dev/null
cmake --build "$build" -j2 --target kept_game_fuzzer make_kept_seeds

mkdir -p "$build/corpus" "$build/findings"
rm -rf "$build/seeds"
mkdir -p "$build/seeds"
"$build/tests/keep/make_kept_seeds" "$build/seeds"

# One worker (the machine is shared); a finding is saved and the run goes on.
# The run fails when it found anything new.
before=$(find "$build/findings" -type f | wc -l)
"$build/tests/keep/kept_game_fuzzer" "$build/corpus" "$build/seeds" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 -max_len=65536 \
  -artifact_prefix="$build/findings/" -print_final_stats=1
found=$(( $(find "$build/findings" -type f | wc -l) - before ))
echo "new findings: $found in $build/findings"
[ "$found" -eq 0 ]
