#!/bin/sh
# Checks that every C++ file under src, tests, bench and fuzz is laid out as the
# repository's .clang-format says, and names the files that are not.
#   check-format.sh          check only (exit status 1 when a file needs formatting)
#   check-format.sh --apply  format those files in place (`make format`)
# The layout is clang-format 14's: another version may format some lines otherwise.
set -e
cd "$(dirname "$0")/.."
if command -v clang-format-14 >/dev/null 2>&1; then
  CLANG_FORMAT=clang-format-14
elif clang-format --version 2>/dev/null | grep -q "version 14\."; then
  CLANG_FORMAT=clang-format
else
  echo "check-format: clang-format 14 is needed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
files=$(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.hpp' \) | sort)
if [ "${1:-}" = "--apply" ]; then
  # shellcheck disable=SC2086  # the paths hold no spaces
  $CLANG_FORMAT -i $files
  exit 0
fi
bad=""
count=0
for f in $files; do
  if ! $CLANG_FORMAT --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad="$bad $f"
    count=$((count + 1))
  fi
done
if [ -n "$bad" ]; then
  echo "check-format: $count file(s) need formatting (make format applies it):"
  for f in $bad; do echo "  $f"; done
  exit 1
fi
echo "check-format: every file is formatted"
