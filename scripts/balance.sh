#!/usr/bin/env bash
# The difficulty curve, measured two ways by the autoplay bot (headless, on the fixed step, far
# faster than real time):
# - continuous play, as a player meets the levels: from a fresh save, level after level (a lost
#   level is played again), for several seeds, with the good bot and with the novice bot; the
#   table gives per level attempts, wins, parts left, dots, multiplier and seconds, checks the
#   targets and prints the trend (see tools/levels/balance.py); chart: build/balance/curve.png;
# - each level on a fresh save, a few seeds each, the good bot: build/balance/balance.png.
#   scripts/balance.sh [seeds for continuous play, default 6] [seeds per level, default 3]
# Exit status 1 when a continuous-play target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-6}"
seeds="${2:-3}"
for n in "$runs" "$seeds"; do
  case "$n" in ''|*[!0-9]*) echo "balance: seeds must be a whole number" >&2; exit 2 ;; esac
done
scripts/setup.sh >/dev/null
scripts/build.sh default >/dev/null
out=build/balance
mkdir -p "$out"
game=build/default/app/crayon
levels=$("$game" --check-levels | sed -n 's/^check-levels: \([0-9]*\) level(s).*/\1/p')
[ -n "$levels" ] || { echo "balance: the level check failed" >&2; exit 1; }

# One headless run; its report lines, prefixed by "$1 $2", go to $3. The rest are the game's
# own options.
play() {
  local tag="$1" seed="$2" results="$3"
  shift 3
  local data
  data=$(mktemp -d)
  CRAYON_NO_GM_SERVICE=1 "$game" --headless --fast --mute --seed "$seed" --data-dir "$data" --report "$data/report.jsonl" \
    --gm-url https://127.0.0.1:9 "$@" >/dev/null 2>&1 || true
  if [ -s "$data/report.jsonl" ]; then sed "s/^/$tag $seed /" "$data/report.jsonl" >> "$results"; fi
  rm -rf "$data"
}

# Continuous play: enough attempts to get through every level with some lost on the way (the
# novice may stall before the end); two games at a time at most.
continuous="$out/continuous.txt"
: > "$continuous"
pids=()
for bot in good novice; do
  for seed in $(seq 1 "$runs"); do
    part="$out/continuous.$bot.$seed.txt"
    : > "$part"
    play "$bot" "$seed" "$part" --bot "$bot" --play-levels $((levels * 2)) --seconds $((levels * 2 * 60)) &
    pids+=($!)
    if [ "${#pids[@]}" -ge 2 ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  done
  echo "balance: $runs continuous runs of the $bot bot started" >&2
done
wait
for bot in good novice; do
  for seed in $(seq 1 "$runs"); do cat "$out/continuous.$bot.$seed.txt" >> "$continuous"; rm -f "$out/continuous.$bot.$seed.txt"; done
done

# Each level on a fresh save.
results="$out/results.txt"
: > "$results"
if [ "$seeds" -gt 0 ]; then
  for level in $(seq 1 "$levels"); do
    for seed in $(seq 1 "$seeds"); do play "$level" "$seed" "$results" --autoplay --level "$level" --play-levels 1 --seconds 120; done
  done
  python3 tools/levels/balance.py levels "$results" "$out/balance.png"
  echo
fi
python3 tools/levels/balance.py continuous "$continuous" "$out/curve.png" "$levels"
