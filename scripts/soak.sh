#!/usr/bin/env bash
# Long runs that do not belong in every CI run. Builds PRESET (default asan: ASan + UBSan), then
#   1. the kill scenario 20 times (BRIVO_KILL_RUNS): the game killed at random moments after wins must keep
#      every level it had shown and every balance it had saved, in a store that passes SQLite's check;
#   2. the bot over BRIVO_SOAK_LEVELS levels (default 500) on one store, which must end at that level.
# Exits 1 on the first failure. Usage: scripts/soak.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
brivo_install_packages
preset=${1:-asan}
levels=${BRIVO_SOAK_LEVELS:-500}
runs=${BRIVO_KILL_RUNS:-20}
brivo_build "$preset" >/dev/null
build=build/$preset

echo "soak: kill scenario, $runs runs ($preset)"
BRIVO_KILL_RUNS=$runs "$build/tests/brivo_scenario_tests" --gtest_filter='KilledGame.*' --gtest_brief=1

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
echo "soak: autoplay over $levels levels ($preset), one line per 50"
"$build/src/app/brivo" --headless --autoplay --levels "$levels" --data-dir "$data" 2>"$data/stderr" |
    awk 'NR % 50 == 0 { print "  " $0 } END { print "  " NR " levels played" }'
if grep -qE 'runtime error|Sanitizer' "$data/stderr"; then
    grep -E 'runtime error|Sanitizer' "$data/stderr" | head -5
    exit 1
fi
stored=$("$build/src/app/brivo" prefs get currentLevelID --obscured --data-dir "$data")
if [ "$stored" -lt $((levels - 1)) ]; then
    echo "soak: the store holds level $stored after $levels levels"
    exit 1
fi
echo "soak: passed (stored level $stored)"
