#!/usr/bin/env bash
# Fails when a game folder includes a header that is neither the standard library's nor the project's own.
set -u
src=${1:?usage: check_dependency_rule.sh SRC_DIR}
bad=$(grep -rnE '^\s*#\s*include\s*<[^>]*(SDL|epoxy|GL/|AL/|bullet|btBullet|curl|sqlite|nlohmann|spdlog|fmt/|glm|stb_|httplib)' \
  "$src"/flow "$src"/level "$src"/cars "$src"/scoring "$src"/screens "$src"/services "$src"/presentation "$src"/content 2>/dev/null)
quoted=$(grep -rnE '^\s*#\s*include\s*"' "$src"/flow "$src"/level "$src"/cars "$src"/scoring "$src"/screens \
  "$src"/services "$src"/presentation "$src"/content 2>/dev/null | grep -vE '#\s*include\s*"(platform|flow|level|cars|scoring|screens|services|presentation|content)/')
if [ -n "$bad$quoted" ]; then
  echo "game folders include headers outside the standard library and platform/:"
  printf '%s\n%s\n' "$bad" "$quoted" | sed '/^$/d'
  exit 1
fi
echo "dependency rule holds"
