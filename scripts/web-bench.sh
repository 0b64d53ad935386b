#!/usr/bin/env bash
# The web build's frame step: builds the page when needed (scripts/web.sh --build), serves it on
# loopback and plays level 1 with the bot in Debian's headless Chromium at 720x1280, and measures
# the wall time of the page's frame step (the call emscripten's main loop makes each animation
# frame) over about 20 s of play (tests/web/frame_step.bench.mjs). Prints the median and 99th
# percentile and, on its last line, the median in milliseconds (what scripts/bench.sh reads).
#
# Pinned like scripts/bench.sh: the browser and everything it starts run on CRAYON_BENCH_CORES
# (default 0,1). CRAYON_WEB_BENCH_SECONDS sets the play measured (default 20). Build and set-up
# output goes to stderr.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") ;;
  -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "web-bench: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
cores="${CRAYON_BENCH_CORES:-0,1}"
command -v taskset >/dev/null || { echo "web-bench: taskset is missing (util-linux)" >&2; exit 1; }

# The page, rebuilt when its sources changed (a no-op build otherwise).
scripts/web.sh --build >&2
[ -d tests/web/node_modules/playwright-core ] ||
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >&2)

cd tests/web
timeout --kill-after=30 "${CRAYON_WEB_BENCH_TIMEOUT:-600}" taskset -c "$cores" node ./frame_step.bench.mjs
