#!/usr/bin/env bash
# The number of parallel jobs for compiling and for the test suite, the one place every script
# asks: $CRAYON_JOBS when set, else the smaller of the cores and the memory available now
# divided by about 1 GB (a compiler of this project takes up to that much), at least 1.
#   jobs="$(scripts/jobs.sh)"
set -euo pipefail
if [ -n "${CRAYON_JOBS:-}" ]; then
  case "$CRAYON_JOBS" in
    ''|*[!0-9]*|0) echo "jobs: CRAYON_JOBS must be a whole number of at least 1, not '$CRAYON_JOBS'" >&2; exit 2 ;;
  esac
  echo "$CRAYON_JOBS"
  exit 0
fi
cores="$(nproc 2>/dev/null || echo 1)"
# MemAvailable is in kB; without it (old kernels, other systems) the cores decide.
available_kb="$(awk '/^MemAvailable:/ { print $2; exit }' /proc/meminfo 2>/dev/null || true)"
jobs="$cores"
if [ -n "$available_kb" ]; then
  by_memory=$((available_kb / 1048576))
  [ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
fi
[ "$jobs" -ge 1 ] || jobs=1
echo "$jobs"
