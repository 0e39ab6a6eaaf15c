#!/usr/bin/env bash
# The web page's budget in headless Chromium, side by side in one run (see
# bench/web_budget.py): size, start against a plain page, a press with a
# long story against a short one, idle CPU in a background tab.
#   bash bench/web-budget.sh        about 3 minutes
# ROUNDS=3 STORY_MB=1 IDLE_SECONDS=3 make a quick run; BEFORE=DIR (a copy of
# an earlier build's site) has its start measured in the same rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh chromium chromium-driver python3-selenium
bash tools/web.sh
MORDAVEL_SITE="${WEB_BUILD:-build-web}/site" exec /usr/bin/python3 bench/web_budget.py
