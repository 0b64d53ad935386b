#!/usr/bin/env bash
# Sets up, builds and runs the game, with the local game-management stand-in service on
# loopback so the client talks to a real HTTPS peer. Extra arguments go to the game:
#   scripts/play.sh --headless --seconds 10
# Without a display the game draws offscreen. CRAYON_NO_GM_SERVICE=1 skips the service (the
# game then starts offline from its stored settings).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
scripts/setup.sh
scripts/build.sh default

args=("$@")
has_mode=0
for a in "${args[@]}"; do
  case "$a" in --headless|--offscreen) has_mode=1 ;; esac
done
if [ $has_mode -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found, drawing offscreen (pass --headless or set DISPLAY for a window)"
  args+=(--offscreen)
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

status=0
build/default/app/crayon "${args[@]}" || status=$?
exit $status
