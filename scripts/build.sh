#!/usr/bin/env bash
# Configures and builds one preset (default unless given), all of it or only the named targets:
#   scripts/build.sh [preset] [target...]        e.g. scripts/build.sh default crayon gm-devserver
# Parallel compile jobs: scripts/jobs.sh (CRAYON_JOBS, else the smaller of the cores and the
# available memory / 1 GB).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
[ $# -gt 0 ] && shift
jobs="$(scripts/jobs.sh)"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
ln -sf "build/$preset/compile_commands.json" compile_commands.json 2>/dev/null || true
