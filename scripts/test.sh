#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: scripts/test.sh [preset]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh
scripts/build.sh "$preset"
mkdir -p "build/$preset/test-output"
ctest --preset "$preset" -j "${CRAYON_JOBS:-$(nproc)}"
