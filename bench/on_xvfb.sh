# Sourced by the benchmark scripts: a scratch folder in $results, an Xvfb of
# its own on a display it picks itself (DISPLAY set), and a home of its own,
# so the games measured read and keep nothing of the player's. Both go when
# the script ends. $bench names the script in what goes wrong.

results="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$results"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$results/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$results/display" ]] && break; sleep 0.1; done
[[ -s "$results/display" ]] || { echo "$bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$results/display")"
export HOME="$results/home" XDG_STATE_HOME="$results/home/state" XDG_CONFIG_HOME="$results/home/config" \
  XDG_DATA_HOME="$results/home/data" XDG_CACHE_HOME="$results/home/cache"
mkdir -p "$HOME"
