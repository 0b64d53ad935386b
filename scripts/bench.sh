#!/usr/bin/env bash
# Measures what a player runs, pinned to two cores, and prints every figure beside its target:
#   scripts/bench.sh [preset]        (release unless given)
#
# Environment:
#   CRAYON_BENCH_CORES  the cores to pin to (default 0,1)
#   LP_NUM_THREADS      Mesa's rasteriser threads (default 2, one per core)
#   CRAYON_BENCH_LEVEL  the benchmark scene of a level in play (default "level"); while
#                       crayon_bench has no scene of that name its rows say "(needs a level)"
#   CRAYON_BENCH_PLAY_SECONDS  the play of the peak-memory runs (default 300, five minutes)
#
# Every figure of play is taken with the autoplay bot playing level after level, as a player
# would; a frame's cost is also given in "opaque layers": its CPU time over that of a frame
# that draws one full-screen opaque layer (the "floor" scene), measured in the same run, so
# the figure holds on a slower or busier machine.
#
# Frame figures come from crayon_bench (bench/frame_bench.cpp, one set of benchmarks per scene
# of bench/bench_scenes.cpp); start-up, speed and memory from runs of the game itself.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
cores="${CRAYON_BENCH_CORES:-0,1}"
level="${CRAYON_BENCH_LEVEL:-level}"
play_seconds="${CRAYON_BENCH_PLAY_SECONDS:-300}"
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
# The bot plays from the first level on, with a fixed seed.
playing=(--autoplay --seed 1)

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

scenes="floor|$level"
echo "bench: frame benchmarks (scenes floor, and $level if it exists)" >&2
pin "$bench" --benchmark_filter="^Frame/($level)/|^Frame/floor/offscreen|^Cap60/(main/headless|demo/offscreen)/|^BM_ConnectivityPoll\$" \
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

echo "bench: headless --fast, the bot playing" >&2
fast_seconds=3600
pin "$run_stats" "$game" --headless --fast --seconds "$fast_seconds" "${playing[@]}" "${offline[@]}" >/dev/null 2>"$work/fast.txt"
fast_wall=$(sed -n 's/^wall_seconds=\([0-9.]*\) .*/\1/p' "$work/fast.txt")
fast_speed=$(awk -v s="$fast_seconds" -v w="$fast_wall" 'BEGIN {print s / w}')

echo "bench: peak memory over $play_seconds s of play (the offscreen run takes that long)" >&2
peak_mb() {
  rm -rf "$work/data"
  pin "$run_stats" "$game" "$@" "${playing[@]}" "${offline[@]}" >/dev/null 2>"$work/peak.txt"
  sed -n 's/.*peak_rss_kb=\([0-9]*\) .*/\1/p' "$work/peak.txt" | awk '{print $1 / 1024}'
}
peak_offscreen=$(peak_mb --offscreen --seconds "$play_seconds")
peak_headless=$(peak_mb --headless --fast --seconds "$play_seconds")
# Flat across levels: the peak after one level against the peak after every level of the list
# has been played (twice over, lost levels replayed), headless.
peak_one_level=$(peak_mb --headless --fast --play-levels 1)
peak_levels=$(peak_mb --headless --fast --play-levels 24)
per_level=$(awk -v a="$peak_one_level" -v b="$peak_levels" 'BEGIN {if (a != "" && b != "") print (b - a) / 23}')

cpu=$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo
echo "Figures of the $preset build on $cpu, pinned to cores $cores (LP_NUM_THREADS=$LP_NUM_THREADS), drawing with ${renderer:-?}; load average at the end $load."
echo
echo "| figure | target | today | met |"
echo "|---|---|---|---|"
floor_cpu=$(figure "Frame/floor/offscreen" cpu_ms)
if [ -n "$has_level" ]; then
  s="Frame/$level"
  cpu_ms=$(figure "$s/offscreen" cpu_ms)
  main_ms=$(figure "$s/offscreen" main_thread_cpu_ms)
  threads_ms=$(figure "$s/offscreen" renderer_threads_cpu_ms)
  layers=$(awk -v a="$cpu_ms" -v b="$floor_cpu" 'BEGIN {if (a != "" && b > 0) print a / b}')
  p50=$(figure "$s/offscreen" p50_ms)
  p99=$(figure "$s/offscreen" p99_ms)
  echo "| CPU per drawn level frame, 720×1280 (the process: frame thread + renderer threads) | ≤ 4 ms | $(fmt 2 "$cpu_ms") ms ($(fmt 2 "$main_ms") + $(fmt 2 "$threads_ms")) | $(meets max "$cpu_ms" 4) |"
  echo "|   the same in opaque layers (one full-screen opaque layer costs $(fmt 2 "$floor_cpu") ms of CPU in this run) | ≤ 1.5 | $(fmt 2 "$layers") | $(meets max "$layers" 1.5) |"
  echo "| drawn level frame, wall, finished | ≤ 8 ms p99 | $(fmt 2 "$p50") ms median, $(fmt 2 "$p99") ms p99 | $(meets max "$p99" 8) |"
  sp99=$(figure "$s/headless" p99_ms)
  echo "| simulation per level frame, headless | ≤ 0.5 ms p99 | $(fmt 4 "$(figure "$s/headless" p50_ms)") ms p50, $(fmt 4 "$sp99") ms p99 | $(meets max "$sp99" 0.5) |"
  nh=$(figure "$s/headless" news_per_frame)
  no=$(figure "$s/offscreen" news_per_frame)
  echo "| allocations per frame in play, game and engine code (operator new), headless / offscreen | 0 | $(fmt 2 "$nh") / $(fmt 2 "$no") | $(both "$(meets max "$nh" 0)" "$(meets max "$no" 0)") |"
  echo "|   every malloc of the process (the GL driver's included), headless / offscreen | — | $(fmt 1 "$(figure "$s/headless" mallocs_per_frame)") / $(fmt 1 "$(figure "$s/offscreen" mallocs_per_frame)") | |"
else
  echo "| CPU per drawn level frame, 720×1280 | ≤ 4 ms | (needs a level) | |"
  echo "| drawn level frame, wall | ≤ 8 ms p99 | (needs a level) | |"
  echo "| allocations per frame in play, game and engine code | 0 | (needs a level) | |"
fi
echo "| headless \`--fast\`, the bot playing ($fast_seconds s of play, start-up included) | ≥ 2000× real time | $(fmt 0 "$fast_speed")× | $(meets min "$fast_speed" 2000) |"
echo "| peak resident memory, $play_seconds s of play, offscreen / headless | ≤ 130 MB / ≤ 32 MB | $(fmt 0 "$peak_offscreen") MB / $(fmt 1 "$peak_headless") MB | $(both "$(meets max "$peak_offscreen" 130)" "$(meets max "$peak_headless" 32)") |"
echo "|   growth per level played, headless (peak after 24 levels against after 1) | flat (≤ 0.1 MB) | $(fmt 2 "$per_level") MB ($(fmt 1 "$peak_one_level") → $(fmt 1 "$peak_levels") MB) | $(meets max "$per_level" 0.1) |"
echo "| cold start to first drawn frame (offline, median of 5) | ≤ 150 ms | $(fmt 0 "$cold_ms") ms | $(meets max "$cold_ms" 150) |"
echo "| cold start to the first level's start (offline, crossfade included, median of 5) | ≤ 1.5 s | $(fmt 2 "$level_start_s") s | $(meets max "$level_start_s" 1.5) |"
# Offscreen on the demo world, whose frames fit the budget: a scene that does not fit shows its
# own frame time, not the pacing.
cap_h=$(figure "Cap60/main/headless" fps)
cap_o=$(figure "Cap60/demo/offscreen" fps)
cap_ok() { [ -n "$1" ] && awk -v v="$1" 'BEGIN {print (v >= 59.9 && v <= 60.1) ? "yes" : "NO"}' || echo "?"; }
echo "| frame cap 60: the game headless / the demo world offscreen | 60.0 ± 0.1 fps | $(fmt 2 "$cap_h") / $(fmt 2 "$cap_o") fps | $(both "$(cap_ok "$cap_h")" "$(cap_ok "$cap_o")") |"
poll_us=$(figure BM_ConnectivityPoll real_time)
poll_mallocs=$(figure BM_ConnectivityPoll mallocs_per_poll)
echo "| connectivity poll (this machine's route tables) | no allocation | $(fmt 1 "$poll_us") µs, $(fmt 1 "$poll_mallocs") allocations | $(meets max "$poll_mallocs" 0) |"
# The web build's frame step, once there is one: its own script measures it and prints the
# milliseconds of one frame step on its last line.
if [ ! -d build/web ]; then
  echo "| web build: frame step of a level in play | ≤ 16.7 ms | (no web build: build/web is absent) | |"
elif [ -x scripts/web-bench.sh ]; then
  web_ms=$(scripts/web-bench.sh 2>/dev/null | tail -1) || web_ms=""  # a failed run shows "?", the table stays
  echo "| web build: frame step of a level in play | ≤ 16.7 ms | $(fmt 2 "$web_ms") ms | $(meets max "$web_ms" 16.7) |"
else
  echo "| web build: frame step of a level in play | ≤ 16.7 ms | (build/web is there; scripts/web-bench.sh to measure it is not) | |"
fi
