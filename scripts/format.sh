#!/usr/bin/env bash
# Formats every C++ source and header of the tree with the project's .clang-format; with --check
# it changes nothing and fails, listing the files, when one is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" != "--check" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over every file; each complaint starts with the file's name.
report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1 || true)
if [ -n "$report" ]; then
  echo "format.sh: not formatted (run scripts/format.sh):" >&2
  grep -oE '^[^:]+\.(cpp|h):' <<<"$report" | tr -d ':' | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "format.sh: ${#files[@]} files formatted"
