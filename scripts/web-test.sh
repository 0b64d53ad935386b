#!/usr/bin/env bash
# The browser tests: builds the page (scripts/web.sh --build) and the stand-in service, installs
# playwright-core from tests/web's lock file, and plays the page in Debian's Chromium with node's
# test runner. Bounded in time: CRAYON_WEB_TEST_SECONDS (default 1500).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${CRAYON_JOBS:-2}"
scripts/web.sh --build
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target gm-devserver >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
scripts/make-certs.sh build/certs >/dev/null
export CRAYON_TEST_OUTPUT="${CRAYON_TEST_OUTPUT:-$PWD/build/web/test-output}"
cd tests/web
timeout --kill-after=30 "${CRAYON_WEB_TEST_SECONDS:-1500}" \
  node --test --test-concurrency=1 --test-timeout=900000 --test-reporter=tap ./*.test.mjs
