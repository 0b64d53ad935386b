#!/usr/bin/env bash
# Sets up, builds the game and the stand-in service (only those: no tests, no benchmarks) and
# runs the game, with the local game-management stand-in service on loopback so the client
# talks to a real HTTPS peer. Extra arguments go to the game:
#   scripts/play.sh --headless --seconds 10
# The game checks them before anything starts: a bad one ends this script with the game's one
# line and status 2. Without a display (and without --headless or --offscreen) the game plays
# itself offscreen for a short while on a data directory of its own (build/play/data) and leaves
# screenshots in build/play. CRAYON_NO_GM_SERVICE=1 skips the service (the game then starts
# offline from its stored settings).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
game="build/default/app/crayon"
shots_dir="$root/build/play"
demo_seconds=12
demo_every=3

usage() {
  cat <<EOF
Usage: scripts/play.sh [game options]

Installs what the project needs (scripts/setup.sh), builds the game and the stand-in service
(scripts/build.sh default crayon gm-devserver; scripts/test.sh builds everything), checks the
given options (a bad one stops here with status 2), starts the local game-management stand-in
service and runs the game with them.

With a display the game opens a window: hold the mouse button to run, drag sideways to steer,
release to stop; F1 or the back-quote key opens the testers' console. Without one (no DISPLAY or
WAYLAND_DISPLAY) and without --headless or --offscreen, it says so and plays itself offscreen
(--offscreen --autoplay) for $demo_seconds seconds on a data directory of its own (build/play/data,
so the saved game is left alone), writes a screenshot every $demo_every seconds into build/play/
and prints their paths.

Environment: CRAYON_NO_GM_SERVICE=1 starts no service; CRAYON_GM_GAME_ID sets the game id;
CRAYON_JOBS the parallel compile jobs (default: the smaller of the cores and the available
memory / 1 GB).

EOF
  if [ -x "$game" ]; then
    echo "The game's options ($game --help):"
    "$game" --help
  else
    echo "The game's options: see README.md, or '$game --help' once it is built."
  fi
}

for a in "$@"; do
  case "$a" in -h|--help) usage; exit 0 ;; esac
done

scripts/setup.sh
scripts/build.sh default crayon gm-devserver

args=("$@")
has() {  # has <option>: the option is among the game's arguments
  local a
  for a in "${args[@]}"; do [ "$a" = "$1" ] && return 0; done
  return 1
}
no_display=0
no_display_demo=0
if ! has --headless && ! has --offscreen && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  no_display=1
  no_display_demo=1
  args+=(--offscreen)
  has --autoplay || args+=(--autoplay)
  has --seconds || args+=(--seconds "$demo_seconds")
  # The demo's own save, so the player's is left alone.
  has --data-dir || args+=(--data-dir "$shots_dir/data")
  if ! has --screenshot; then
    mkdir -p "$shots_dir"
    args+=(--screenshot "$shots_dir/play.png")
    has --screenshot-every || args+=(--screenshot-every "$demo_every")
  else
    no_display_demo=0  # the caller chose the pictures
  fi
fi

# A wrong option costs nothing: the game says what is wrong in one line before the service starts.
check_status=0
"$game" --check-options "${args[@]}" || check_status=$?
[ $check_status -eq 0 ] || exit $check_status
if [ $no_display -eq 1 ]; then
  echo "play: no display found (DISPLAY and WAYLAND_DISPLAY are unset): the game plays itself offscreen"
  [ $no_display_demo -eq 0 ] || rm -f "$shots_dir"/play-*.png
fi

local_dir="$root/build/local-gm"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
}
trap stop_server EXIT

if [ "${CRAYON_NO_GM_SERVICE:-0}" != "1" ]; then
  mkdir -p "$local_dir"
  scripts/make-certs.sh "$root/build/certs" >/dev/null
  # A secret shared by the local service and the game only, made once, readable by this user only.
  if [ ! -s "$local_dir/secret" ]; then
    (umask 077; head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$local_dir/secret")
  fi
  game_id="${CRAYON_GM_GAME_ID:-1001}"
  rm -f "$local_dir/port"
  GM_SECRET_FILE="$local_dir/secret" build/default/tools/gm-devserver/gm-devserver \
    --port 0 --ready-file "$local_dir/port" --game-id "$game_id" \
    --cert "$root/build/certs/server.pem" --key "$root/build/certs/server.key" \
    --db "$local_dir/gm-devserver.db" > "$local_dir/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$local_dir/port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$local_dir/port" ]; then
    port="$(cat "$local_dir/port")"
    echo "play: game-management stand-in on https://127.0.0.1:$port (status page; log in $local_dir/server.log)"
    export CRAYON_GM_URL="https://127.0.0.1:$port"
    export CRAYON_GM_CA_FILE="$root/build/certs/ca.pem"
    export CRAYON_GM_GAME_ID="$game_id"
    CRAYON_GM_SECRET_KEY="$(cat "$local_dir/secret")"
    export CRAYON_GM_SECRET_KEY
  else
    echo "play: the stand-in service did not start (see $local_dir/server.log); the game starts offline"
    stop_server
    server_pid=""
  fi
fi

# The game quits cleanly on Ctrl-C (which the terminal sends to it directly) and on SIGTERM
# (passed on from here); this script waits for that quit to finish before it stops the service.
"$game" "${args[@]}" &
game_pid=$!
trap ':' INT
trap 'kill -TERM "$game_pid" 2>/dev/null || true' TERM
status=0
while :; do
  if wait "$game_pid"; then status=0; else status=$?; fi
  kill -0 "$game_pid" 2>/dev/null || break
done
trap - INT TERM
if [ $no_display_demo -eq 1 ]; then
  shots=("$shots_dir"/play-*.png)
  if [ $status -eq 0 ] && [ -e "${shots[0]}" ]; then
    echo "play: screenshots:"
    printf '  %s\n' "${shots[@]}"
  else
    echo "play: the offscreen run failed (exit status $status); no screenshots" >&2
    [ $status -ne 0 ] || status=1
  fi
fi
exit $status
