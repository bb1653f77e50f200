#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format
# says, and names the ones that are not. With --fix it lays them out instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --format

# The files to check are the ones git tracks: outside a checkout there is
# no list, and checking nothing must not pass.
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "error: $(pwd) is not a git checkout; the layout check reads its list of files from git" >&2
  exit 2
fi

# Tracked files that are still there (one deleted but not yet committed is
# left out).
files=()
listed=$(git ls-files '*.h' '*.cpp')
while IFS= read -r f; do
  [ -n "$f" ] && [ -f "$f" ] && files+=("$f")
done <<<"$listed"

# clang-format without files would read standard input.
if [ ${#files[@]} -eq 0 ]; then
  echo "error: git lists no C++ files to check" >&2
  exit 2
fi

if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

report=$(mktemp)
trap 'rm -f "$report"' EXIT

if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
  if grep -q '^[^:]*:[0-9]*:[0-9]*: ' "$report"; then
    grep -o '^[^:]*:[0-9]*:[0-9]*: ' "$report" | cut -d: -f1 | sort -u | sed 's/^/not laid out as .clang-format says: /'
  else
    cat "$report" >&2
  fi
  echo "Run scripts/check-format.sh --fix to lay them out." >&2
  exit 1
fi
echo "Layout: ${#files[@]} C++ files as .clang-format says."
