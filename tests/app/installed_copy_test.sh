#!/usr/bin/env bash
# An installed copy runs from anywhere: `cmake --install` into a temporary folder, then the
# installed game plays by itself for five seconds from / with the source tree (and the build
# tree inside it) hidden behind an empty folder, so nothing can come from there.
#
#   installed_copy_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/crayon" >"$tmp/install.log" || fail "install: $(cat "$tmp/install.log")"
for file in bin/crayon bin/gm-devserver share/crayon/assets/scenes/Main.json share/crayon/assets/fonts/DejaVuSans.ttf; do
  [[ -e "$tmp/crayon/$file" ]] || fail "the installed folder lacks $file"
done

# A mount namespace of its own (root, or unprivileged user namespaces) hides the source tree.
if unshare -m true 2>/dev/null; then hide=(unshare -m); elif unshare -rm true 2>/dev/null; then hide=(unshare -rm); else
  echo "SKIP: no mount namespace here to hide the source tree in"
  exit 77
fi
mkdir -p "$tmp/data"
status=0
"${hide[@]}" env -u CRAYON_ASSETS_DIR CRAYON_DATA_DIR="$tmp/data" SOURCE="$source" GAME="$tmp/crayon/bin/crayon" bash -c '
  mount -t tmpfs none "$SOURCE" || exit 90
  [[ -z "$(ls -A "$SOURCE")" ]] || exit 91
  cd / && exec "$GAME" --headless --autoplay --seconds 5' >"$tmp/out" 2>&1 || status=$?
[[ $status -ne 90 && $status -ne 91 ]] || fail "the source tree could not be hidden ($status)"
[[ $status -eq 0 ]] || fail "the installed game exited with $status: $(tail -20 "$tmp/out")"
grep -q "game: [0-9]* frames" "$tmp/out" || fail "no summary line: $(tail -20 "$tmp/out")"
# The sound device's own line may say "No such file" of a machine without one: not content.
if grep -v "no sound device" "$tmp/out" | grep -E "cannot read font|could not be loaded|did not load|No such file"; then
  fail "the installed game missed some of its content"
fi
echo "ok: $(grep "game: [0-9]* frames" "$tmp/out" | tail -1)"
