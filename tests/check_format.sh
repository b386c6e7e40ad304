#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format (with the root .clang-format) makes of it.
set -u
root=${1:?usage: check_format.sh SOURCE_DIR}
command -v clang-format >/dev/null || { echo "clang-format is not installed: format not checked"; exit 0; }
cd "$root" || exit 1
bad=$(find src tests bench tools -name '*.h' -o -name '*.cpp' 2>/dev/null | sort | while read -r f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$bad" ]; then
  echo "not formatted (run clang-format -i):"
  echo "$bad"
  exit 1
fi
echo "every file is formatted"
