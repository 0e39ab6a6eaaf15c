#!/usr/bin/env bash
# A lifetime of play against a fresh start, side by side in one run: a
# story of STORY_MB (100) made as a player makes one (random presses,
# digits, r and c, piped into mordavel-text in a home of its own), then
# ROUNDS (5) rounds, the homes alternating, of:
# - the window: start to its window mapped (the X server's MapNotify, by
#   bench_map_probe), the CPU of a press (s, the stats), its peak memory,
#   Ctrl+Q to its end;
# - the terminal: start to the first choices and back (its input ends at
#   once), its peak memory, and the CPU of a press;
# each with the long story kept, a 10 KB story kept, and nothing kept.
# Prints the medians, the ratios to a fresh start, and a press at the long
# story against one at 10 KB.
#
#   bash bench/lifetime.sh            builds build-bench (Release)
#   bash bench/lifetime.sh FOLDER     uses the programs already built there
#   bash bench/lifetime.sh --quick FOLDER
#                                     a short round (a 1 MB story, one
#                                     round): checks that the script works
#
# Without FOLDER, installs what tools/install-deps.sh lists when missing.
# Writes only its build folder and a scratch folder it removes.
set -euo pipefail
source "$(dirname "$0")/../tools/usage.sh"
cd "$(dirname "$0")/.."

quick=0
if [[ "${1:-}" == --quick ]]; then
  quick=1
  shift
fi
rounds="${ROUNDS:-5}"
story_mb="${STORY_MB:-100}"
presses="${PRESSES:-10}"
if ((quick)); then rounds=1 story_mb=1 presses=3; fi
build="${1:-build-bench}"
if [[ -z "${1:-}" ]]; then
  bash tools/install-deps.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORDAVEL_WINDOW=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target mordavel mordavel-text bench_map_probe >/dev/null
fi
window="$(realpath "$build/ui/fltk/mordavel")"
text="$(realpath "$build/ui/text/mordavel-text")"
probe="$(realpath "$build/bench/bench_map_probe")"
for tool in "$window" "$text" "$probe" xdotool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "lifetime.sh: $tool is missing" >&2; exit 1; }
done

# The stories are made first, in a folder of their own, and the X server
# started only then: it need not sit idle for minutes.
made="$(mktemp -d)"
trap 'rm -rf "$made"' EXIT
results="$made"

# at_home HOME_FOLDER COMMAND...: runs it (in its place: its process id is
# the command's) with that folder as its home and its XDG folders inside.
at_home() {
  local home=$1
  shift
  mkdir -p "$home"
  env HOME="$home" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$@"
}
story_of() { stat -c %s "$1/state/mordavel/game/story" 2>/dev/null || echo 0; }

# grow HOME BYTES: plays random presses in batches until its story is that
# long.
grow() {
  local home=$1 bytes=$2 batch=$(($2 / 200 + 10)) seed=1
  ((batch > 200000)) && batch=200000
  while (($(story_of "$home") < bytes)); do
    awk -v n="$batch" -v s="$seed" 'BEGIN { srand(s); split("1 2 3 4 5 6 7 8 9 r c", k, " ");
      for (i = 0; i < n; i++) print k[int(rand() * 11) + 1] }' |
      at_home "$home" "$text" >/dev/null 2>&1 || { echo "lifetime.sh: the terminal game failed" >&2; exit 1; }
    seed=$((seed + 1))
  done
}

homes=(fresh small long)
echo "Making a $story_mb MB story and a 10 KB one..." >&2
started=$(date +%s)
grow "$results/small" 10000
grow "$results/long" $((story_mb << 20))
# The presses measured grow the stories kept: the 10 KB one is put back
# as it was before each run (the long one grows by little against its size).
cp -a "$results/small" "$results/small.kept"

bench=lifetime.sh
source bench/on_xvfb.sh
mv "$made"/* "$results/"
rm -rf "$made"
echo "  made in $(($(date +%s) - started)) s: $(story_of "$results/long") and $(story_of "$results/small") bytes" >&2

now_ns() { date +%s%N; }
# The CPU a process has used so far, in ms, every thread counted.
cpu_ms() {
  local total=0 ns
  for task in /proc/"$1"/task/*; do
    read -r ns _ <"$task/schedstat" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo $((total / 1000))
}

# fresh NAME: that home as it is to be measured: nothing kept in the
# fresh one, the 10 KB story in the small one.
fresh() {
  case $1 in
    fresh) rm -rf "$results/fresh" ;;
    small) rm -rf "$results/small" && cp -a "$results/small.kept" "$results/small" ;;
  esac
}

# window HOME NAME ROUND: one run of the window on that home to its
# window mapped, and one that presses and leaves.
window_round() {
  local home=$1 out="$results/window.$2.$3" pid wid
  fresh "$2"
  at_home "$home" "$probe" 0 "$window" >"$results/probe" 2>"$results/window.err" ||
    { echo "lifetime.sh: no window on $2: $(cat "$results/window.err")" >&2; exit 1; }
  awk '$1 == "mapped_ms" { print "start_ms", $2 }' "$results/probe" >>"$out"
  fresh "$2"
  env HOME="$home" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$window" >/dev/null 2>"$results/window.err" &
  pid=$!
  wid=""
  for _ in $(seq 2000); do
    kill -0 "$pid" 2>/dev/null || break
    wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Mordavel$' 2>/dev/null | head -n1) && [[ -n $wid ]] && break
    sleep 0.005
  done
  [[ -n $wid ]] || { echo "lifetime.sh: no window on $2: $(cat "$results/window.err")" >&2; kill "$pid" 2>/dev/null; exit 1; }
  sleep 2
  # A press: what the process spends over the presses beyond what it
  # spends idle over as long.
  local a b c span=$((presses * 300))
  a=$(cpu_ms "$pid")
  sleep "$(awk -v s="$span" 'BEGIN { print s / 1000 }')"
  b=$(cpu_ms "$pid")
  for ((k = 0; k < presses; k++)); do
    xdotool mousemove --window "$wid" 600 286 key --clearmodifiers s
    sleep 0.3
  done
  c=$(cpu_ms "$pid")
  echo "press_us $(((c - b - (b - a)) / presses))" >>"$out"
  echo "peak_kb $(awk '$1 == "VmHWM:" { print $2 }' /proc/"$pid"/status)" >>"$out"
  # From the moment the key has been sent: xdotool's own start is no part
  # of it.
  xdotool mousemove --window "$wid" 600 286
  xdotool key --clearmodifiers ctrl+q
  t0=$(now_ns)
  wait "$pid" || true
  echo "exit_ms $((($(now_ns) - t0) / 1000000))" >>"$out"
}

# terminal HOME NAME ROUND: its start and back, and presses.
terminal_round() {
  local home=$1 out="$results/text.$2.$3" t0 input
  fresh "$2"
  t0=$(now_ns)
  at_home "$home" /usr/bin/time -f "peak_kb %M" -o "$results/time" "$text" </dev/null >/dev/null 2>&1 || true
  echo "start_ms $(awk -v t="$((($(now_ns) - t0) / 1000))" 'BEGIN { print t / 1000 }')" >>"$out"
  cat "$results/time" >>"$out"
  # A press: a run of 1000 presses beyond a run of none, by the CPU.
  input=$(printf 's\n%.0s' $(seq 1000))
  for n in 0 1000; do
    fresh "$2"
    at_home "$home" /usr/bin/time -f "%U %S" -o "$results/time.$n" "$text" \
      < <(if ((n)); then echo "$input"; fi) >/dev/null 2>&1 || true
  done
  awk 'NR == FNR { zero = ($1 + $2) * 1000; next } { print "press_us", (($1 + $2) * 1000 - zero) * 1000 / 1000 }' \
    "$results/time.0" "$results/time.1000" >>"$out"
}

echo "Rounds: $rounds ($DISPLAY)" >&2
for ((round = 0; round < rounds; round++)); do
  order=("${homes[@]}")
  ((round % 2)) && order=(long small fresh)
  for name in "${order[@]}"; do window_round "$results/$name" "$name" "$round"; done
  for name in "${order[@]}"; do terminal_round "$results/$name" "$name" "$round"; done
done

# median KIND NAME KEY: the median over the rounds.
median() {
  cat "$results/$1.$2."* | awk -v k="$3" '$1 == k { print $2 }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
                             else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # LABEL LONG SMALL FRESH UNIT GOAL
  awk -v l="$1" -v g="$2" -v s="$3" -v f="$4" -v u="$5" -v goal="$6" 'BEGIN {
    printf "%-28s %10.1f %10.1f %10.1f %8.2f %+10.1f  %-4s %s\n", l, g, s, f, (f != 0 ? g / f : 0),
           g - f, u, goal }'
}

table() {
echo "A $(awk -v b="$(story_of "$results/long")" 'BEGIN { printf "%.1f", b / 1048576 }') MB story kept (long), a $(( $(story_of "$results/small.kept") / 1000 )) KB one, and a fresh start; medians of $rounds"
printf "%-28s %10s %10s %10s %8s %10s  %-4s %s\n" "" "long" "10 KB" "fresh" "ratio" "difference" "unit" "goal"
row "window: start to mapped" "$(median window long start_ms)" "$(median window small start_ms)" \
  "$(median window fresh start_ms)" ms "ratio <= 1.2"
row "window: CPU of a press" "$(median window long press_us)" "$(median window small press_us)" \
  "$(median window fresh press_us)" us "ratio <= 1.2"
row "window: peak memory" "$(median window long peak_kb)" "$(median window small peak_kb)" \
  "$(median window fresh peak_kb)" KB "difference <= 16384"
row "window: Ctrl+Q to exit" "$(median window long exit_ms)" "$(median window small exit_ms)" \
  "$(median window fresh exit_ms)" ms "long <= 100"
row "terminal: start and back" "$(median text long start_ms)" "$(median text small start_ms)" \
  "$(median text fresh start_ms)" ms "ratio <= 1.2"
row "terminal: peak memory" "$(median text long peak_kb)" "$(median text small peak_kb)" \
  "$(median text fresh peak_kb)" KB "difference <= 8192"
row "terminal: CPU of a press" "$(median text long press_us)" "$(median text small press_us)" \
  "$(median text fresh press_us)" us ""
echo "  (a press at the long story against one at 10 KB: the window $(awk \
  -v a="$(median window long press_us)" -v b="$(median window small press_us)" \
  'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'), the terminal $(awk \
  -v a="$(median text long press_us)" -v b="$(median text small press_us)" \
  'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'))"
}
echo
table | tee "$results/table"
# Every measure taken: a script that no longer measures fails.
if grep -q nan "$results/table"; then
  echo "lifetime.sh: a measure is missing" >&2
  exit 1
fi
