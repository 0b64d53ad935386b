#!/usr/bin/env bash
# scripts/check-kit-includes.sh: clean on a kit that includes only the kit and the engine, and
# failing, with the file and line named, on an include of the game planted in a kit folder
# (written from the repository root, relative to its file, or in angle brackets).
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-kit-includes.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$tmp/src/kit/views" "$tmp/src/kit/gm" "$tmp/tests/kit/debug" "$tmp/src/game/gameplay" "$tmp/app"
cat >"$tmp/src/kit/views/view.h" <<'SRC'
#pragma once
#include <string>
#include "engine/ui/text.h"
#include "src/kit/navigation/nav.h"
// A comment naming "src/game/gameplay/x.h" is no include.
SRC
cat >"$tmp/src/game/gameplay/game.h" <<'SRC'
#include "src/kit/views/view.h"
SRC
"$check" "$tmp" >"$tmp/out" 2>&1 || fail "a clean kit was refused: $(cat "$tmp/out")"

# One planted include of each kind.
echo '#include "src/game/gameplay/models/player_data.h"' >>"$tmp/src/kit/views/view.h"
echo '#include "../../game/gameplay/game.h"' >"$tmp/src/kit/gm/client.cpp"
echo '  #  include <app/main_scene.h>' >"$tmp/tests/kit/debug/options_test.cpp"
echo '#include "tests/game/screens/game_over_fixture.h"' >>"$tmp/tests/kit/debug/options_test.cpp"
if "$check" "$tmp" >"$tmp/out" 2>&1; then fail "planted includes of the game passed: $(cat "$tmp/out")"; fi
for expected in "src/kit/views/view.h:6:" "src/kit/gm/client.cpp:1:" "tests/kit/debug/options_test.cpp:1:" \
                "tests/kit/debug/options_test.cpp:2:"; do
  grep -qF "$expected" "$tmp/out" || fail "not named: $expected in: $(cat "$tmp/out")"
done
[[ $(grep -c "includes the game:" "$tmp/out") -eq 4 ]] || fail "expected four findings: $(cat "$tmp/out")"
echo "ok"
