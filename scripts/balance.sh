#!/usr/bin/env bash
# The difficulty curve at a glance: the autoplay bot plays every level of the list a few times
# with different seeds (headless, on the fixed step, far faster than real time) and the table
# shows per level the win rate, the mean multiplier and the mean parts left; the same is drawn
# into build/balance/balance.png.
#   scripts/balance.sh [seeds per level, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-5}"
case "$seeds" in ''|*[!0-9]*) echo "balance: seeds must be a whole number" >&2; exit 2 ;; esac
scripts/setup.sh >/dev/null
scripts/build.sh default >/dev/null
out=build/balance
mkdir -p "$out"
results="$out/results.txt"
: > "$results"
levels=$(build/default/app/crayon --check-levels | sed -n 's/^check-levels: \([0-9]*\) level(s).*/\1/p')
[ -n "$levels" ] || { echo "balance: the level check failed" >&2; exit 1; }
for level in $(seq 1 "$levels"); do
  for seed in $(seq 1 "$seeds"); do
    data=$(mktemp -d)
    CRAYON_NO_GM_SERVICE=1 build/default/app/crayon --headless --fast --autoplay --level "$level" --seed "$seed" \
      --seconds 120 --data-dir "$data" --report "$data/report.jsonl" --gm-url https://127.0.0.1:9 >/dev/null 2>&1 || true
    if [ -s "$data/report.jsonl" ]; then echo "$level $seed $(head -1 "$data/report.jsonl")" >> "$results"; fi
    rm -rf "$data"
  done
  echo "balance: level $level played $seeds times" >&2
done
python3 tools/levels/balance.py "$results" "$out/balance.png"
