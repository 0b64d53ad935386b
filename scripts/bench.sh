#!/usr/bin/env bash
# Measures what a player runs, pinned to two cores, and prints every figure beside its target:
#   scripts/bench.sh [preset]        (release unless given)
#
# Environment:
#   CRAYON_BENCH_CORES  the cores to pin to (default 0,1)
#   LP_NUM_THREADS      Mesa's rasteriser threads (default 2, one per core)
#   CRAYON_BENCH_LEVEL  the benchmark scene of a level in play (default "level"); while
#                       crayon_bench has no scene of that name its rows say "(needs a level)"
#
# Frame figures come from crayon_bench (bench/frame_bench.cpp, one set of benchmarks per scene
# of bench/bench_scenes.cpp); start-up, speed and memory from runs of the game itself.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
cores="${CRAYON_BENCH_CORES:-0,1}"
level="${CRAYON_BENCH_LEVEL:-level}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
export SDL_VIDEODRIVER=offscreen

command -v jq >/dev/null || { echo "bench: jq is missing (scripts/setup.sh installs it)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "bench: taskset is missing (util-linux)" >&2; exit 1; }
echo "bench: building the $preset preset" >&2
work_build_log="$(mktemp)"
trap 'rm -f "$work_build_log"' EXIT
scripts/build.sh "$preset" >"$work_build_log" 2>&1 || { cat "$work_build_log" >&2; exit 1; }
build="build/$preset"
game="$build/app/crayon"
bench="$build/bench/crayon_bench"
run_stats="$build/bench/crayon_run_stats"
work="$(mktemp -d)"
trap 'rm -rf "$work" "$work_build_log"' EXIT
pin() { taskset -c "$cores" "$@"; }
# Nothing listens there: the client starts offline at once, as on a phone without a network.
offline=(--gm-url https://127.0.0.1:9 --data-dir "$work/data")

# The median of the non-empty arguments; nothing when there are none.
median() {
  printf '%s\n' "$@" | awk 'NF' | sort -g |
    awk '{v[NR] = $1} END {if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
# A counter or time of the first benchmark whose name is $1 or starts with "$1/".
figure() {
  jq -r --arg n "$1" --arg k "$2" \
    'first(.benchmarks[] | select(.name == $n or (.name | startswith($n + "/"))) | .[$k] // empty)' "$work/bench.json"
}
fmt() { [ -n "$2" ] && printf "%.${1}f" "$2" || printf "?"; }
# "yes" when value <= limit (or >= with "min").
meets() {
  [ -n "$2" ] || { echo "?"; return; }
  awk -v v="$2" -v t="$3" -v how="$1" 'BEGIN {print (how == "max" ? v <= t : v >= t) ? "yes" : "NO"}'
}
both() { [ "$1" = yes ] && [ "$2" = yes ] && echo yes || { [ "$1" = "?" ] || [ "$2" = "?" ] && echo "?" || echo NO; }; }

scenes="main|demo|$level"
echo "bench: frame benchmarks (scenes main, demo, and $level if it exists)" >&2
pin "$bench" --benchmark_filter="^Frame/($scenes)/|^Cap60/(main/headless|demo/offscreen)/|^BM_ConnectivityPoll\$" \
  --benchmark_out="$work/bench.json" --benchmark_out_format=json >"$work/bench.log" 2>&1 ||
  { cat "$work/bench.log" >&2; exit 1; }
has_level=$(figure "Frame/$level/offscreen" p50_ms)

echo "bench: cold starts" >&2
cold=()
level_start=()
for i in 0 1 2 3 4 5; do
  pin "$game" --offscreen --seconds 2.5 "${offline[@]}" --log-file "$work/cold$i.log" >/dev/null 2>&1 || true
  # The first run fills the file cache and makes the preference store; the next five are timed.
  [ "$i" -eq 0 ] && continue
  cold+=("$(awk '/\[Application\] first frame drawn/ {print $1 * 1000; exit}' "$work/cold$i.log")")
  # The level has started once the crossfade that covered its loading has faded out.
  level_start+=("$(awk '/ Level started: / {started = 1} started && / End TRANSITION$/ {print $1; exit}' "$work/cold$i.log")")
done
cold_ms=$(median "${cold[@]}")
level_start_s=$(median "${level_start[@]}")
renderer=$(sed -n 's/.*\[Application\] drawing .* on \(.*\)$/\1/p' "$work/cold1.log" | head -1)

echo "bench: headless --fast" >&2
fast_seconds=3600
pin "$run_stats" "$game" --headless --fast --seconds "$fast_seconds" "${offline[@]}" >/dev/null 2>"$work/fast.txt"
fast_wall=$(sed -n 's/^wall_seconds=\([0-9.]*\) .*/\1/p' "$work/fast.txt")
fast_speed=$(awk -v s="$fast_seconds" -v w="$fast_wall" 'BEGIN {print s / w}')

echo "bench: peak memory (10 s runs)" >&2
peak_mb() {
  pin "$run_stats" "$game" "$@" --seconds 10 "${offline[@]}" >/dev/null 2>"$work/peak.txt"
  sed -n 's/.*peak_rss_kb=\([0-9]*\) .*/\1/p' "$work/peak.txt" | awk '{print $1 / 1024}'
}
peak_offscreen=$(peak_mb --offscreen)
peak_headless=$(peak_mb --headless)

# Frame rows: the level when there is one, today's scenes always.
frame_scene() {  # scene label
  local s="$1" label="$2"
  local p50 p99 sp99
  p50=$(figure "Frame/$s/offscreen" p50_ms)
  p99=$(figure "Frame/$s/offscreen" p99_ms)
  echo "|   $label: drawn frame | ≤ 16.7 ms median, ≤ 25 ms p99 | $(fmt 2 "$p50") ms median, $(fmt 2 "$p99") ms p99 | $(both "$(meets max "$p50" 16.7)" "$(meets max "$p99" 25)") |"
  sp99=$(figure "Frame/$s/headless" p99_ms)
  echo "|   $label: simulation per frame, headless | ≤ 0.5 ms p99 | $(fmt 4 "$(figure "Frame/$s/headless" p50_ms)") ms p50, $(fmt 4 "$sp99") ms p99 | $(meets max "$sp99" 0.5) |"
  local nh no mh mo
  nh=$(figure "Frame/$s/headless" news_per_frame)
  no=$(figure "Frame/$s/offscreen" news_per_frame)
  mh=$(figure "Frame/$s/headless" mallocs_per_frame)
  mo=$(figure "Frame/$s/offscreen" mallocs_per_frame)
  echo "|   $label: allocations per steady frame, game code (operator new), headless / offscreen | 0 | $(fmt 1 "$nh") / $(fmt 1 "$no") | $(both "$(meets max "$nh" 0)" "$(meets max "$no" 0)") |"
  echo "|   $label: every malloc of the process (the GL driver's included), headless / offscreen | — | $(fmt 1 "$mh") / $(fmt 1 "$mo") | |"
}

cpu=$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)
echo
echo "Figures of the $preset build on $cpu, pinned to cores $cores (LP_NUM_THREADS=$LP_NUM_THREADS), drawing with ${renderer:-?}."
echo
echo "| figure | target | today | met |"
echo "|---|---|---|---|"
if [ -n "$has_level" ]; then
  frame_scene "$level" "level in play"
else
  echo "| drawn frame, level in play, 720×1280 offscreen, 2 cores | ≤ 16.7 ms median, ≤ 25 ms p99 (60 fps) | (needs a level) | |"
  echo "| simulation per frame, level in play, headless | ≤ 0.5 ms p99 | (needs a level) | |"
  echo "| heap allocations per steady frame in a level, game code | 0 | (needs a level) | |"
fi
frame_scene main "the game as it starts (first level, before the first touch)"
frame_scene demo "the engine's demo world"
echo "| peak resident memory, 5 levels offscreen / headless | ≤ 130 MB / ≤ 40 MB | (needs a level) | |"
echo "|   the game, its first 10 s offscreen / headless | ≤ 130 MB / ≤ 40 MB | $(fmt 0 "$peak_offscreen") MB / $(fmt 0 "$peak_headless") MB | $(both "$(meets max "$peak_offscreen" 130)" "$(meets max "$peak_headless" 40)") |"
echo "| cold start to first drawn frame (offline, median of 5) | ≤ 150 ms | $(fmt 0 "$cold_ms") ms | $(meets max "$cold_ms" 150) |"
echo "| cold start to the first level's start (offline, crossfade included, median of 5) | ≤ 1.5 s | $(fmt 2 "$level_start_s") s | $(meets max "$level_start_s" 1.5) |"
echo "| headless \`--fast\` ($fast_seconds s of play, start-up included) | ≥ 1000× real time | $(fmt 0 "$fast_speed")× | $(meets min "$fast_speed" 1000) |"
# Offscreen on the demo world, whose frames fit the budget: a scene that does not fit shows its
# own frame time, not the pacing.
cap_h=$(figure "Cap60/main/headless" fps)
cap_o=$(figure "Cap60/demo/offscreen" fps)
cap_ok() { [ -n "$1" ] && awk -v v="$1" 'BEGIN {print (v >= 59.9 && v <= 60.1) ? "yes" : "NO"}' || echo "?"; }
echo "| frame cap 60: the game headless / the demo world offscreen | 60.0 ± 0.1 fps | $(fmt 2 "$cap_h") / $(fmt 2 "$cap_o") fps | $(both "$(cap_ok "$cap_h")" "$(cap_ok "$cap_o")") |"
poll_us=$(figure BM_ConnectivityPoll real_time)
poll_mallocs=$(figure BM_ConnectivityPoll mallocs_per_poll)
echo "| connectivity poll (this machine's route tables) | no allocation | $(fmt 1 "$poll_us") µs, $(fmt 1 "$poll_mallocs") allocations | $(meets max "$poll_mallocs" 0) |"
