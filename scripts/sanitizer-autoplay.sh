#!/usr/bin/env bash
# Plays the game under the sanitizers: the asan build (or the preset given) runs headless and
# --fast with the bot for ten levels against the local stand-in service, so the client's
# handshake and reports run too. Fails on any sanitizer report, a non-zero exit, fewer levels
# played to their end than asked, or a service that received no accepted report.
#
#   scripts/sanitizer-autoplay.sh [preset]        (asan unless given; builds it first)
#
# Environment: CRAYON_AUTOPLAY_LEVELS (default 10), CRAYON_AUTOPLAY_SEED (default: a new one,
# printed so that a failure can be played again).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
preset="${1:-asan}"
levels="${CRAYON_AUTOPLAY_LEVELS:-10}"
seed="${CRAYON_AUTOPLAY_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
build="build/$preset"

command -v sqlite3 >/dev/null || { echo "autoplay: sqlite3 is missing (scripts/setup.sh installs it)" >&2; exit 1; }
scripts/build.sh "$preset" >/dev/null
scripts/make-certs.sh "$root/build/certs" >/dev/null

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

(umask 077; head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/secret")
GM_SECRET_FILE="$work/secret" "$build/tools/gm-devserver/gm-devserver" --port 0 --ready-file "$work/port" \
  --game-id 1001 --cert "$root/build/certs/server.pem" --key "$root/build/certs/server.key" \
  --db "$work/service.db" >"$work/service.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/port" ] || { echo "autoplay: the stand-in service did not start:" >&2; cat "$work/service.log" >&2; exit 1; }

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
echo "autoplay: $build/app/crayon plays $levels levels (seed $seed) against https://127.0.0.1:$(cat "$work/port")"
status=0
# The cap on game time is far above what ten levels take; the wall-clock one catches a hang.
CRAYON_GM_URL="https://127.0.0.1:$(cat "$work/port")" CRAYON_GM_CA_FILE="$root/build/certs/ca.pem" \
  CRAYON_GM_GAME_ID=1001 CRAYON_GM_SECRET_KEY="$(cat "$work/secret")" \
  timeout 1800 "$build/app/crayon" --headless --fast --autoplay --seed "$seed" --play-levels "$levels" \
  --seconds $((levels * 300)) --data-dir "$work/data" --log-file "$work/game.log" --report "$work/report.jsonl" \
  >"$work/output.txt" 2>&1 || status=$?

failed=0
fail() { echo "autoplay: FAILED: $*" >&2; failed=1; }
[ "$status" -eq 0 ] || fail "the game exited with status $status"
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer" "$work/output.txt"; then
  fail "a sanitizer reported a fault"
fi
ended=$(grep -c " Level ended: " "$work/game.log" || true)
reported=$(wc -l <"$work/report.jsonl" 2>/dev/null || echo 0)
[ "$ended" -ge "$levels" ] && [ "$reported" -ge "$levels" ] ||
  fail "$ended level(s) ended and $reported played to the end, $levels wanted"
grep -q "client ready: player id" "$work/game.log" || fail "the client never got online"
for path in updatePlayerProgress updateSessionData; do
  accepted=$(sqlite3 "$work/service.db" "SELECT COUNT(*) FROM requests WHERE path = '$path' AND status = 200")
  [ "$accepted" -gt 0 ] || fail "the service accepted no $path request"
done
echo "autoplay: $ended level(s) ended, $reported played to the end; $(tail -1 "$work/output.txt")"
if [ "$failed" -ne 0 ]; then
  echo "autoplay: the game's output (last 60 lines):" >&2
  tail -60 "$work/output.txt" >&2
  exit 1
fi
echo "autoplay: passed, no sanitizer report"
