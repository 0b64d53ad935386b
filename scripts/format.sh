#!/usr/bin/env bash
# Formats the tracked C++ sources and headers with the repository's .clang-format.
#   scripts/format.sh            rewrite every file that differs from the style
#   scripts/format.sh --check    change nothing: list the files that differ, exit 1 if any
#   scripts/format.sh [--check] FILE...   only those files
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [[ "${1:-}" == "--check" ]]; then
  check=1
  shift
fi
clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null; then
  echo "format: $clang_format not found (scripts/setup.sh installs it)" >&2
  exit 2
fi

files=()
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  while IFS= read -r -d '' f; do
    [[ -f "$f" ]] && files+=("$f")  # a file deleted in the working tree is not formatted
  done < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.inl')
fi

differ=()
for f in "${files[@]}"; do
  if ! "$clang_format" --style=file "$f" | cmp -s - "$f"; then
    differ+=("$f")
  fi
done

if [[ $check -eq 1 ]]; then
  if [[ ${#differ[@]} -gt 0 ]]; then
    printf '%s\n' "${differ[@]}"
    echo "format: ${#differ[@]} of ${#files[@]} files differ from .clang-format (scripts/format.sh rewrites them)" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files follow .clang-format"
  exit 0
fi
for f in "${differ[@]}"; do "$clang_format" --style=file -i "$f"; done
echo "format: ${#differ[@]} of ${#files[@]} files rewritten"
