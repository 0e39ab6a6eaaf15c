#!/usr/bin/env bash
# What keeping the game costs, measured side by side in one run:
# - the CPU of a whole press in the game window (its callback and the
#   redraw after it), kept against not kept, at 10 KB and 4 MB of story
#   (and 100 KB and 1 MB), ROUNDS (5) times each, alternating, on an Xvfb
#   of its own; kept, the press is timed with its keeping (bench_press
#   --kept): the event loop's CPU, and the whole process's with the
#   writer's thread writing the files; and the wall time of the press on
#   the event loop, and until its keep is on disk;
# - bench_kept: the terminal game's press kept against not kept, the start
#   of mordavel-text with a 4 MB story kept against a fresh one, and the
#   kept files' sizes.
#
#   bash bench/kept.sh            builds build-bench (Release, benchmarks on)
#   bash bench/kept.sh FOLDER     uses the benchmarks already built there
#
# The kept files go under MORDAVEL_BENCH_DIR (default /var/tmp): durability
# costs what the disk's flushes cost, so it must be a disk's folder, not a
# tmpfs (the benchmarks say which it is).
#
# Without FOLDER, installs what tools/install-deps.sh lists when missing.
# Writes only its build folder and a scratch folder it removes.
set -euo pipefail
source "$(dirname "$0")/../tools/usage.sh"
cd "$(dirname "$0")/.."

rounds="${ROUNDS:-5}"
build="${1:-build-bench}"
if [[ -z "${1:-}" ]]; then
  bash tools/install-deps.sh
  bash tools/install-deps.sh libbenchmark-dev
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORDAVEL_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target bench_press bench_kept mordavel-text >/dev/null
fi
press="$build/bench/bench_press"
kept="$build/bench/bench_kept"
text="$build/ui/text/mordavel-text"
for tool in "$press" "$kept" "$text"; do
  [[ -x "$tool" ]] || { echo "kept.sh: $tool is missing" >&2; exit 1; }
done

bench=kept.sh
source bench/on_xvfb.sh

echo "Presses in the window: $rounds rounds, kept and not kept alternating ($DISPLAY)" >&2
for ((round = 0; round < rounds; round++)); do
  if ((round % 2 == 0)); then order=(kept plain); else order=(plain kept); fi
  for name in "${order[@]}"; do
    if [[ $name == kept ]]; then "$press" --kept; else "$press"; fi >"$results/press.$name.$round"
  done
done

# median NAME KEY LENGTH: the median over the rounds of "KEY LENGTH value".
median() {
  cat "$results/press.$1."* | awk -v k="$2" -v n="$3" '$1 == k && $2 == n { print $3 }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
                             else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # LABEL KEY LENGTH
  awk -v l="$1" -v k="$(median kept "$2" "$3")" -v p="$(median plain "$2" "$3")" \
    'BEGIN { printf "  %-42s %10.3f %10.3f %8.2f\n", l, k, p, (p != 0 ? k / p : 0) }'
}
printf "%-44s %10s %10s %8s\n" "CPU of a whole press in the window (ms)" "kept" "not kept" "ratio"
for length in 10000 100000 1000000 4000000; do
  row "$((length / 1000)) KB of story, the event loop" press "$length"
  row "$((length / 1000)) KB, with the writer's thread" press_all "$length"
done
printf "%-44s %10s %10s %8s\n" "Wall time of a whole press in the window (ms)" "kept" "not kept" "ratio"
for length in 10000 100000 1000000 4000000; do
  row "$((length / 1000)) KB of story, the event loop" press_wall "$length"
  row "$((length / 1000)) KB, until its keep is on disk" press_disk_wall "$length"
done
echo
"$kept" "$text"
