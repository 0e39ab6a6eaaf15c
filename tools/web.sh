#!/usr/bin/env bash
# The game as a web page: builds the static site into build-web/site/
# (index.html, the page's script and style, mordavel.js and .wasm, the
# picture and the instructions), ready for any static web host.
#   bash tools/web.sh                  installs what is missing, builds the site
#   bash tools/web.sh --serve [PORT]   and serves it on 127.0.0.1 (port 8000)
# WEB_BUILD=DIR builds in DIR instead of build-web.
# Installs emscripten, cmake, make and python3 when missing; writes only
# the build folder.
set -euo pipefail
source "$(dirname "$0")/usage.sh"
cd "$(dirname "$0")/.."

serve=""
port=8000
case "${1:-}" in
  "") ;;
  --serve)
    serve=1
    port="${2:-8000}"
    [[ "$port" =~ ^[0-9]{1,5}$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || {
      echo "web.sh: --serve takes a port number from 1 to 65535, not '$port'" >&2
      exit 2
    }
    ;;
  *)
    echo "usage: bash tools/web.sh [--serve [PORT]]" >&2
    exit 2
    ;;
esac

bash tools/install-deps.sh emscripten esbuild cmake make python3
build="${WEB_BUILD:-build-web}"
# emscripten's optimizer needs Debian's acorn, which a node that is not
# Debian's own does not find by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$build"
emcmake cmake -S . -B "$build" -DMORDAVEL_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel > "$build/configure.log" 2>&1 || {
  cat "$build/configure.log" >&2
  exit 1
}
cmake --build "$build" -j2
echo "The site is in $build/site/"

if [ -n "$serve" ]; then
  echo "Serving it at http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec /usr/bin/python3 tools/web_serve.py "$build/site" "$port"
fi
