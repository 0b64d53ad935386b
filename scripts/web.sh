#!/usr/bin/env bash
# The game in a browser. Sets up (scripts/setup-web.sh), builds the page into build/web/site/
# (index.html, index.js, index.wasm, index.data), prints its size, then serves it on a loopback
# port with the stand-in game-management service beside it and prints the address to open.
#
#   scripts/web.sh            set up, build, serve (Ctrl-C stops both servers)
#   scripts/web.sh --build    set up and build only
#
# CRAYON_WEB_PORT picks the page's port (default: a free one); CRAYON_NO_GM_SERVICE=1 serves the
# page without the service.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_only=0
case "${1:-}" in
  --build) build_only=1 ;;
  "") ;;
  -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "web: unknown option $1 (see --help)" >&2; exit 2 ;;
esac

jobs="${CRAYON_JOBS:-2}"
[ "$jobs" -gt 3 ] && jobs=3
site="$root/build/web/site"
# Largest page allowed, gzip-compressed, in bytes.
max_gzip=$((3 * 1024 * 1024))

scripts/setup-web.sh
eval "$(scripts/setup-web.sh --env)"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

mkdir -p "$site"
for f in index.html index.js index.wasm index.data; do
  cp "$root/build/web/cmake/app/$f" "$site/$f"
done

# The size of what a phone downloads.
total_raw=0
total_gzip=0
printf 'web: %-12s %10s %10s\n' file raw gzip
for f in index.wasm index.js index.data index.html; do
  raw=$(stat -c %s "$site/$f")
  gz=$(gzip -9 -c "$site/$f" | wc -c)
  total_raw=$((total_raw + raw))
  total_gzip=$((total_gzip + gz))
  printf 'web: %-12s %10d %10d\n' "$f" "$raw" "$gz"
done
printf 'web: %-12s %10d %10d  (%.2f MB compressed; at most %.0f MB)\n' total "$total_raw" "$total_gzip" \
  "$(echo "$total_gzip / 1048576" | bc -l)" "$(echo "$max_gzip / 1048576" | bc -l)"
if [ "$total_gzip" -gt "$max_gzip" ]; then
  echo "web: the page is larger than allowed" >&2
  exit 1
fi
echo "web: built into $site"
[ $build_only -eq 1 ] && exit 0

# Serving: the page, then the stand-in service that allows calls from the page's origin.
run="$root/build/web/run"
mkdir -p "$run"
pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap stop EXIT
trap 'exit 130' INT TERM

wait_for() {  # wait_for <file> <pid>
  for _ in $(seq 1 200); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

rm -f "$run/page.port"
python3 scripts/web_serve.py "$site" --port "${CRAYON_WEB_PORT:-0}" --ready-file "$run/page.port" > "$run/page.log" 2>&1 &
pids+=($!)
wait_for "$run/page.port" "${pids[-1]}" || { echo "web: the page server did not start (see $run/page.log)" >&2; exit 1; }
page_port=$(cat "$run/page.port")
origin="http://127.0.0.1:$page_port"
address="$origin/"

rm -f "$site/local-gm.json"
if [ "${CRAYON_NO_GM_SERVICE:-0}" != "1" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$jobs" --target gm-devserver >/dev/null
  scripts/make-certs.sh "$root/build/certs" >/dev/null
  local_dir="$root/build/local-gm"
  mkdir -p "$local_dir"
  if [ ! -s "$local_dir/secret" ]; then
    (umask 077; head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$local_dir/secret")
  fi
  game_id="${CRAYON_GM_GAME_ID:-1001}"
  rm -f "$run/gm.port"
  GM_SECRET_FILE="$local_dir/secret" build/default/tools/gm-devserver/gm-devserver \
    --port 0 --ready-file "$run/gm.port" --game-id "$game_id" --allow-origin "$origin" \
    --cert "$root/build/certs/server.pem" --key "$root/build/certs/server.key" \
    --db "$run/gm-devserver.db" > "$run/gm.log" 2>&1 &
  pids+=($!)
  if wait_for "$run/gm.port" "${pids[-1]}"; then
    gm="https://127.0.0.1:$(cat "$run/gm.port")"
    # The local service's key goes to the page that is served beside it, never into the build.
    (umask 077; printf '{"secretKey":"%s","gameId":%s}\n' "$(cat "$local_dir/secret")" "$game_id" > "$site/local-gm.json")
    address="$origin/?gm=$gm&gmConfig=local-gm.json"
    echo "web: stand-in service on $gm (its status page; log in $run/gm.log)"
    echo "web: the service's certificate comes from the private CA build/certs/ca.pem: open $gm once"
    echo "web: in the browser and accept it, or trust that CA, so the page can reach the service"
  else
    echo "web: the stand-in service did not start (see $run/gm.log); the page plays offline" >&2
  fi
fi
echo "web: open $address"
echo "web: options go in the address: &autoplay=1 &seed=N &level=N (Ctrl-C stops)"
wait
