#!/usr/bin/env bash
# Fuzzes the kept game's loader (the frame, the payload's reading, the rules,
# and the restored game playing on) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, seeded with the table of bad kept games and
# real snapshots of seeded games.
#
#   bash tools/fuzz-keep.sh [duration]     e.g. 30m (the default), 2h, 600 (seconds)
#   bash tools/fuzz-keep.sh --texts [duration]
#
# --texts fuzzes the readers of the other kept files instead: the score
# record and the window's settings, the two a player may edit.
#
# Builds in build-fuzz-keep/ (or $FUZZ_BUILD). Crashing, slow (over 2 s) and
# memory-hungry inputs land in its findings/ folder; the corpus grows in
# corpus/ (corpus-texts/) and is reused by the next run.
# Installs clang-14, its fuzzer runtime, libjpeg and GoogleTest when missing.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."

texts=no
if [ "${1:-}" = --texts ]; then
  texts=yes
  shift
fi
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
rm -rf "$build/seeds"
mkdir -p "$build/seeds" "$build/findings"
if [ "$texts" = yes ]; then
  cmake --build "$build" -j2 --target kept_text_fuzzer
  fuzzer="$build/tests/formats/kept_text_fuzzer"
  corpus="$build/corpus-texts"
  # A settings file and score lines (the fuzzer also reads its input as the
  # lines of a record whose checksum holds).
  printf '# Mordavel'"'"'s window as it was last left; delete this file to start afresh.\nmordavel settings 1\nzoom 2\nwindow 900x700+120+80\n' \
    >"$build/seeds/settings"
  printf '1741787100 escaped 470 12 3 40\n1741787400 died 85 4 1 0\n' >"$build/seeds/score-lines"
else
  cmake --build "$build" -j2 --target kept_game_fuzzer make_kept_seeds
  fuzzer="$build/tests/keep/kept_game_fuzzer"
  corpus="$build/corpus"
  "$build/tests/keep/make_kept_seeds" "$build/seeds"
fi
mkdir -p "$corpus"

# One worker (the machine is shared); a finding is saved and the run goes on.
# The run fails when it found anything new.
before=$(find "$build/findings" -type f | wc -l)
"$fuzzer" "$corpus" "$build/seeds" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 -max_len=65536 \
  -artifact_prefix="$build/findings/" -print_final_stats=1
found=$(( $(find "$build/findings" -type f | wc -l) - before ))
echo "new findings: $found in $build/findings"
[ "$found" -eq 0 ]
