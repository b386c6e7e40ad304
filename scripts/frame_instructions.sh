#!/usr/bin/env bash
# Instructions a simulated frame of headless autoplay costs, counted by callgrind: the steady measure of
# speed on a shared machine, where wall time varies by a third. Plays levels 1-30 and 101-130 (both at once,
# a few minutes each) and prints, per range, the frames, the instructions spent in frames (start-up is left
# out) and their ratio. Needs valgrind.
#
#   scripts/frame_instructions.sh [--brivo PATH] [--levels N] [--keep DIR]
# --keep writes the callgrind profiles into DIR for callgrind_annotate.
set -euo pipefail

brivo=build/release/src/app/brivo
levels=30
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --brivo) brivo=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "usage: $0 [--brivo PATH] [--levels N] [--keep DIR]" >&2; exit 2 ;;
  esac
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
[ -x "$brivo" ] || { echo "no game at $brivo (build the release preset first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${keep:-$work}
mkdir -p "$out"

profile() {
  local name=$1 first=$2
  local data="$work/$name"
  mkdir -p "$data"
  [ "$first" -gt 0 ] && "$brivo" prefs set currentLevelID "$first" --obscured --data-dir "$data" >/dev/null
  valgrind --tool=callgrind --callgrind-out-file="$out/$name.callgrind" \
    --toggle-collect='app::GameSession::Step*' "$brivo" --headless --offline --seed 7 --data-dir "$data" \
    --autoplay --levels "$levels" >"$work/$name.levels" 2>"$work/$name.log"
}

profile "levels1-$levels" 0 &
profile "levels101-$((100 + levels))" 100 &
wait

for name in "levels1-$levels" "levels101-$((100 + levels))"; do
  frames=$(callgrind_annotate --tree=caller "$out/$name.callgrind" 2>/dev/null |
    grep -B1 '\*  .*engine::Engine::Frame()' | grep -oE 'GameSession::Step\(\) \([0-9,]+x\)' |
    grep -oE '[0-9,]+' | tr -d ,)
  total=$(grep -E '^summary:' "$out/$name.callgrind" | awk '{ print $2 }')
  awk -v n="$name" -v f="$frames" -v t="$total" \
    'BEGIN { printf "%-14s %8d frames %15.0f instructions %7.1fk a frame\n", n, f, t, t / f / 1000 }'
done
