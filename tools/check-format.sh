#!/usr/bin/env bash
# Fails when a tracked C++ source file differs from what clang-format makes of
# it with the repository's .clang-format, and names each such file.
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=${CLANG_FORMAT:-clang-format}
"$fmt" --version >/dev/null || { echo "check-format: $fmt cannot be run"; exit 1; }
drift=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -P "$(nproc)" -n 16 "$fmt" --dry-run -Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u) || true
if [ -n "$drift" ]; then
  echo "check-format: not formatted (run: $fmt -i FILE):"
  echo "$drift"
  exit 1
fi
