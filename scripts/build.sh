#!/usr/bin/env bash
# Configures and builds one preset (default unless given): scripts/build.sh [preset]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
jobs="${CRAYON_JOBS:-$(nproc)}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ln -sf "build/$preset/compile_commands.json" compile_commands.json 2>/dev/null || true
