#!/usr/bin/env bash
# Runs the window tests RUNS times in a row while other X servers start and
# stop beside them (as on a busy shared machine), and prints how many runs
# were green. A failed run's ctest output is kept in the build folder.
#
#   bash tools/soak-window-tests.sh [RUNS] [BUILD_DIR] [CTEST_REGEX]
#
# defaults: 50 runs, build/, '^fltk/'. Build the folder first
# (tools/test.sh does). Installs nothing; writes only in BUILD_DIR.
set -uo pipefail
source "$(dirname "$0")/usage.sh"
runs="${1:-50}"
build="${2:-build}"
pattern="${3:-^fltk/}"
[ -x "$build/tests/fltk/mordavel_fltk_tests" ] || { echo "no window tests in $build: build first" >&2; exit 2; }

# Servers of our own: each picks its number through -displayfd and is
# killed by its process id after a short, random life.
churn() {
  local pids p
  while :; do
    pids=()
    for _ in 1 2 3; do
      Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
      pids+=($!)
    done
    sleep "0.$((RANDOM % 5))"
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  done
}
churn &
churner=$!
stop() {
  # The churner first, then its last servers, all by process id.
  local servers
  servers=$(ps --no-headers -o pid= --ppid "$churner" 2>/dev/null)
  kill "$churner" 2>/dev/null
  wait "$churner" 2>/dev/null
  for p in $servers; do kill "$p" 2>/dev/null; done
}
trap stop EXIT

green=0
start=$SECONDS
for run in $(seq "$runs"); do
  log="$build/soak-run-$run.log"
  if ctest --test-dir "$build" -R "$pattern" --output-on-failure >"$log" 2>&1; then
    green=$((green + 1))
    rm -f "$log"
    echo "run $run: green ($((SECONDS - start)) s so far)"
  else
    echo "run $run: FAILED, see $log"
  fi
done
echo "soak: $green of $runs runs green in $((SECONDS - start)) s"
[ "$green" -eq "$runs" ]
