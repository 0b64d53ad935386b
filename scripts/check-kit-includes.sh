#!/usr/bin/env bash
# The publisher's kit must build without this game: no file under a kit folder (src/kit,
# tests/kit) may include a file of the game (src/game, tests/game, app). Prints every offending
# line as file:line: include and exits 1 when there is one; 0 when the kit is clean.
#
#   scripts/check-kit-includes.sh [ROOT]    (ROOT: the repository, default this script's)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
root="$(cd "$root" && pwd)"
game_folders=(src/game tests/game app)
status=0
while IFS= read -r -d '' file; do
  dir="$(dirname "$file")"
  lineno=0
  while IFS= read -r line || [[ -n "$line" ]]; do
    lineno=$((lineno + 1))
    [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
    target="${BASH_REMATCH[1]}"
    # Includes are written from the repository root; one written relative to its own file
    # counts as where it lands.
    candidates=("$target")
    if [[ "$target" == .* ]]; then
      candidates+=("$(realpath -m --relative-to="$root" "$dir/$target")")
    fi
    for candidate in "${candidates[@]}"; do
      for game in "${game_folders[@]}"; do
        if [[ "$candidate" == "$game/"* ]]; then
          echo "${file#"$root"/}:${lineno}: includes the game: ${line#"${line%%[![:space:]]*}"}"
          status=1
        fi
      done
    done
  done <"$file"
done < <(find "$root/src/kit" "$root/tests/kit" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) -print0 2>/dev/null)
if [[ $status -ne 0 ]]; then
  echo "the kit includes the game (above): the kit is carried by every game and must build without this one" >&2
fi
exit $status
