#!/usr/bin/env bash
# The web page's budget in headless Chromium, side by side in one run (see
# bench/web_budget.py): size, start against a plain page, a game kept with a
# 100 MB story against one with 10 KB (the start and a press), a press with a
# long story told in one visit against a short one, idle CPU in a background
# tab. The kept games are made by mordavel-text, built in build-bench.
#   bash bench/web-budget.sh        about 5 minutes
# ROUNDS=3 STORY_MB=1 KEPT_MB=4 IDLE_SECONDS=3 make a quick run; BEFORE=DIR
# (a copy of an earlier build's site) has its start measured in the same
# rounds. Installs what tools/install-deps.sh lists when missing; builds
# the site in build-web/ and mordavel-text in build-bench/.
set -euo pipefail
source "$(dirname "$0")/../tools/usage.sh"
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/web.sh
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORDAVEL_WINDOW=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target mordavel-text >/dev/null
MORDAVEL_TEXT="$(realpath "$build/ui/text/mordavel-text")" MORDAVEL_SITE="${WEB_BUILD:-build-web}/site" exec /usr/bin/python3 bench/web_budget.py
