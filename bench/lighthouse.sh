#!/usr/bin/env bash
# Lighthouse's scores for the web page, desktop and mobile, medians of a few
# runs (see bench/lighthouse.py); Lighthouse from npm as
# tests/web/package-lock.json pins it, with Debian's Chromium.
#   bash bench/lighthouse.sh        about 4 minutes
# RUNS=1 makes a quick run. Installs chromium, nodejs and npm when missing
# and the npm packages into tests/web/node_modules; builds the site in
# build-web/ (tools/web.sh).
set -euo pipefail
source "$(dirname "$0")/../tools/usage.sh"
cd "$(dirname "$0")/.."
bash tools/install-deps.sh chromium nodejs npm python3
bash tools/web.sh
(cd tests/web && npm ci --no-audit --no-fund)
MORDAVEL_SITE="${WEB_BUILD:-build-web}/site" exec /usr/bin/python3 bench/lighthouse.py
