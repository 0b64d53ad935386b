#!/usr/bin/env bash
# Opens the game in a real window on a virtual X display and checks it draws; then checks that
# without any display the window mode refuses clearly. Usage: window_test.sh <crayon> <out dir>
set -euo pipefail
crayon="$1"
out="$2"
mkdir -p "$out"
shot="$out/window.png"
log_file="$out/window.log"
rm -f "$shot"
if ! command -v xvfb-run >/dev/null; then
  echo "window_test: xvfb-run is missing (scripts/setup.sh installs xvfb and xauth)" >&2
  exit 1
fi

# xvfb-run -a can pick a display number that another run takes at the same moment: try again.
ok=0
for attempt in 1 2 3; do
  if log=$(env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 800x1400x24" \
      "$crayon" --seconds 1 --size 360x640 --screenshot "$shot" --log-file "$log_file" 2>&1); then
    ok=1
    break
  fi
  echo "window_test: attempt $attempt failed:" >&2
  echo "$log" >&2
  sleep 1
done
[ $ok -eq 1 ] || { echo "window_test: window run failed" >&2; exit 1; }
echo "$log"
# The engine's own lines are in the log file, not on the terminal.
grep -q "with the x11 video driver" "$log_file" || { echo "window_test: not drawn in an X11 window" >&2; cat "$log_file" >&2; exit 1; }
[ -s "$shot" ] || { echo "window_test: no screenshot at $shot" >&2; exit 1; }
# PNG header: width and height are big-endian at bytes 16..23.
size=$(od -An -tu1 -j16 -N8 "$shot" | tr -s ' ' | sed 's/^ //')
[ "$size" = "0 0 1 104 0 0 2 128" ] || { echo "window_test: screenshot size bytes '$size', want 360x640" >&2; exit 1; }

set +e
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$crayon" --seconds 1 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "window_test: without a display expected exit 1, got $rc" >&2; exit 1; }
grep -q -- "--offscreen" <<<"$err" || { echo "window_test: no hint at --offscreen in: $err" >&2; exit 1; }
echo "window_test: ok"
