#!/usr/bin/env bash
# Fuzzes the picture loader (walk, limits, decoding, cut and scale) with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, seeded
# with every small file of the picture table.
#
#   bash tools/fuzz-picture.sh [duration]     e.g. 30m (the default), 2h, 600 (seconds)
#
# Builds in build-fuzz-picture/ (or $FUZZ_BUILD). Crashing, slow (over 2 s)
# and memory-hungry inputs land in its findings/ folder; the corpus grows
# in corpus/ and is reused by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

duration="${1:-30m}"
case "$duration" in
  *h) seconds=$(( ${duration%h} * 3600 )) ;;
  *m) seconds=$(( ${duration%m} * 60 )) ;;
  *s) seconds=${duration%s} ;;
  *) seconds=$duration ;;
esac
build="${FUZZ_BUILD:-build-fuzz-picture}"

bash tools/install-deps.sh clang-14 libclang-rt-14-dev libjpeg-dev

mkdir -p "$build/corpus" "$build/findings"
common=(-std=c++17 -O1 -g -I. -Itests)
clang++-14 "${common[@]}" tests/picture/picture_kinds.cpp tests/picture/make_seeds.cpp -ljpeg \
  -o "$build/make_seeds"
rm -rf "$build/seeds"
"$build/make_seeds" "$build/seeds"
clang++-14 "${common[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  picture/picture_file.cpp tests/picture/picture_fuzzer.cpp -ljpeg -o "$build/picture_fuzzer"

# One worker (the machine is shared); a finding is saved and the run goes on.
"$build/picture_fuzzer" "$build/corpus" "$build/seeds" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 -max_len=65536 \
  -artifact_prefix="$build/findings/" -print_final_stats=1
echo "findings: $(find "$build/findings" -type f | wc -l) in $build/findings"
