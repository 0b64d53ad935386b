#!/usr/bin/env bash
# Kills a playing game again and again and checks that nothing was lost:
#   scripts/kill-soak.sh [kills]            (200 unless given)
#
# Builds the default preset, then (scripts/kill_soak.py) plays the game headless in real time
# with --autoplay against the local stand-in service, kills it with SIGKILL at random moments of
# every phase (loading, playing, game over, coin flight, between levels) and starts it again on
# the same data directory. Several lanes run side by side, each with its own data directory and
# service (every other one slow to answer the reports). After every kill, and at the end, it
# checks the preference store's integrity, that the coin balance equals the rewards the logs
# show credited less the coins spent on upgrades, that the player level never went backwards,
# that every session entry the client packed reached the service once, and that every finished
# level's progress step reached it. Prints a summary with the kills per phase; exits 1 on any
# loss.
#
# Environment: CRAYON_SOAK_LANES (default 8; each lane is one game and one service, mostly
# idle), CRAYON_SOAK_SEED (the soak's random choices), CRAYON_SOAK_DIR (where the logs and
# stores go; default a fresh folder under build/kill-soak, kept for a look afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
kills="${1:-200}"
lanes="${CRAYON_SOAK_LANES:-8}"
command -v python3 >/dev/null || { echo "kill-soak: python3 is missing (scripts/setup.sh installs it)" >&2; exit 1; }
scripts/build.sh default >/dev/null
scripts/make-certs.sh "$root/build/certs" >/dev/null
work="${CRAYON_SOAK_DIR:-$root/build/kill-soak/$(date -u +%Y%m%dT%H%M%SZ)}"
seed=()
[ -n "${CRAYON_SOAK_SEED:-}" ] && seed=(--seed "$CRAYON_SOAK_SEED")
exec python3 scripts/kill_soak.py --game "$root/build/default/app/crayon" \
  --server "$root/build/default/tools/gm-devserver/gm-devserver" --certs "$root/build/certs" \
  --work "$work" --kills "$kills" --lanes "$lanes" "${seed[@]}"
