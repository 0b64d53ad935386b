#!/usr/bin/env bash
# Sets up, builds everything (the game, the tools, the tests and the benchmarks) and runs the
# whole test suite: scripts/test.sh [preset]. Parallel jobs: scripts/jobs.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh
scripts/build.sh "$preset"
mkdir -p "build/$preset/test-output"
ctest --preset "$preset" -j "$(scripts/jobs.sh)"
