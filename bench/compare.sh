#!/usr/bin/env bash
# Mordavel beside a bare FLTK window (bench/bare_window.cpp), in one run on
# one Xvfb of its own, the two alternating, ROUNDS times (10): start to
# window mapped, CPU in the first 2 s, resident memory after start, idle CPU
# and wake-ups over IDLE_SECONDS (30), and the CPU of one whole press at
# 10 KB, 100 KB, 1 MB and 4 MB of story. Prints the medians and their
# ratios, then the core's own figures (Google Benchmark) and the story
# view's pixel check at 4 MB.
#
#   bash bench/compare.sh            builds build-bench (Release, benchmarks on)
#   bash bench/compare.sh FOLDER     uses the benchmarks already built there
#
# Without FOLDER, installs what tools/install-deps.sh lists when missing.
# Writes only its build folder and a scratch folder it removes.
set -euo pipefail
source "$(dirname "$0")/../tools/usage.sh"
cd "$(dirname "$0")/.."

rounds="${ROUNDS:-10}"
idle="${IDLE_SECONDS:-30}"
build="${1:-build-bench}"
if [[ -z "${1:-}" ]]; then
  bash tools/install-deps.sh
  bash tools/install-deps.sh libbenchmark-dev
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORDAVEL_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target mordavel bench_press bench_bare_window \
    bench_map_probe mordavel_bench >/dev/null
  cmake --build "$build" -j"$(nproc)" --target mordavel_story_view_tests >/dev/null 2>&1 || true
fi
# Where the build puts them: each program in its folder's.
mordavel="$build/ui/fltk/mordavel"
benches="$build/bench"
for tool in "$mordavel" "$benches/bench_press" "$benches/bench_bare_window" "$benches/bench_map_probe"; do
  [[ -x "$tool" ]] || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done

bench=compare.sh
source bench/on_xvfb.sh

game=("$mordavel")
bare=("$benches/bench_bare_window")
echo "Start-up and idling: $rounds rounds of about $((idle + 6)) s ($DISPLAY)" >&2
for ((round = 0; round < rounds; round++)); do
  # Each round the other program starts first; the second starts while the
  # first idles (two cores: the start-up does not steal the idler's CPU).
  if ((round % 2 == 0)); then order=(game bare); else order=(bare game); fi
  probes=()
  for name in "${order[@]}"; do
    if [[ $name == game ]]; then cmd=("${game[@]}"); else cmd=("${bare[@]}"); fi
    "$benches/bench_map_probe" "$idle" "${cmd[@]}" >"$results/probe.$name.$round" &
    probes+=($!)
    sleep 3
  done
  wait "${probes[@]}"
done

echo "Presses: $rounds rounds" >&2
for ((round = 0; round < rounds; round++)); do
  if ((round % 2 == 0)); then order=(game bare); else order=(bare game); fi
  for name in "${order[@]}"; do
    if [[ $name == game ]]; then
      "$benches/bench_press" >"$results/press.$name.$round"
    else
      "$benches/bench_bare_window" --presses >"$results/press.$name.$round"
    fi
  done
done

# median KIND NAME KEY [FIELD]: the median over the rounds of the value
# after KEY (the second field, or the third for "press LENGTH value").
median() {
  local kind=$1 name=$2 key=$3 field=${4:-2}
  cat "$results/$kind.$name."* | awk -v k="$key" -v f="$field" -v n="${5:-}" \
    '$1 == k && (n == "" || $2 == n) { print $f }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
                             else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

row() {  # LABEL GAME BARE SCALE UNIT
  awk -v l="$1" -v g="$2" -v b="$3" -v s="$4" -v u="$5" 'BEGIN {
    printf "%-38s %10.3f %10.3f %8.2f %10.3f  %s\n", l, g * s, b * s, (b != 0 ? g / b : 0),
           (g - b) * s, u }'
}

echo
printf "%-38s %10s %10s %8s %10s\n" "median of $rounds" "game" "bare" "ratio" "difference"
row "start to window mapped" "$(median probe game mapped_ms)" "$(median probe bare mapped_ms)" 1 ms
row "CPU in the first 2 s" "$(median probe game cpu2s_ms)" "$(median probe bare cpu2s_ms)" 1 ms
row "resident memory after start" "$(median probe game rss_kb)" "$(median probe bare rss_kb)" \
  0.001 MB
row "idle CPU over $idle s" "$(median probe game idle_cpu_ms)" "$(median probe bare idle_cpu_ms)" \
  "$(awk -v s="$idle" 'BEGIN { print 0.1 / s }')" "% of a core"
row "wake-ups while idle" "$(median probe game wakeups_per_s)" \
  "$(median probe bare wakeups_per_s)" 1 "per s"
for length in 10000 100000 1000000 4000000; do
  row "CPU of a whole press, $((length / 1000)) KB story" \
    "$(median press game press 3 "$length")" "$(median press bare press 3 "$length")" 1 ms
done
row "resident memory, 4 MB story" "$(median press game rss_kb 3 4000000)" \
  "$(median press bare rss_kb 3 4000000)" 0.001 MB
echo "  (a press at 4 MB against one at 10 KB, the game: $(awk \
  -v a="$(median press game press 3 4000000)" -v b="$(median press game press 3 10000)" \
  'BEGIN { printf "%.2f", a / b }'); the bare window: $(awk \
  -v a="$(median press bare press 3 4000000)" -v b="$(median press bare press 3 10000)" \
  'BEGIN { printf "%.2f", a / b }'))"

if [[ -x "$benches/mordavel_bench" ]]; then
  echo
  echo "The game core alone (no window):"
  "$benches/mordavel_bench" --benchmark_min_time=0.5 2>/dev/null
fi

if [[ -x "$build/tests/fltk/mordavel_story_view_tests" ]]; then
  echo
  echo "The story view beside the stock display at 10 KB, 1 MB and 4 MB, pixel by pixel:"
  MORDAVEL_STORY_VIEW_4MB=1 "$build/tests/fltk/mordavel_story_view_tests" --gtest_brief=1 2>&1 | tail -n 3
fi
