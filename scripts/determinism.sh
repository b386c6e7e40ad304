#!/usr/bin/env bash
# Records what a seeded headless autoplay run does, so that a change meant only to make the game faster can
# be shown to leave every frame as it was. It plays offline: the services answer on their own thread, at
# whichever frame their answer comes. For levels 1-30 and 101-130 it writes, into OUT_DIR:
#   <range>.levels  the bot's per-level lines without their wall time
#   <range>.trace   the trace (hooks, logs, sounds, haptics, analytics) with a state line every half second
#                   of play (board, flags, coins and the state and position of every pool car)
# and prints one digest line per file. With --compare BASE_DIR it then diffs OUT_DIR against a recording
# made before the change and exits non-zero at the first difference.
#
#   scripts/determinism.sh [--brivo PATH] [--levels N] OUT_DIR [--compare BASE_DIR]
set -euo pipefail

brivo=build/release/src/app/brivo
levels=30
out=""
base=""
while [ $# -gt 0 ]; do
  case "$1" in
    --brivo) brivo=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --compare) base=$2; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) out=$1; shift ;;
  esac
done
if [ -z "$out" ]; then
  echo "usage: $0 [--brivo PATH] [--levels N] OUT_DIR [--compare BASE_DIR]" >&2
  exit 2
fi
if [ ! -x "$brivo" ]; then
  echo "no game at $brivo (build the release preset first)" >&2
  exit 2
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A dump every half second of real time for as long as a run of this many levels can last.
script="$work/dumps.txt"
awk -v n="$((levels * 400))" 'BEGIN { for (i = 1; i <= n; ++i) printf "at %.1f dump\n", i * 0.5 }' >"$script"

record() {
  local name=$1 first=$2
  local data="$work/$name"
  mkdir -p "$data"
  if [ "$first" -gt 0 ]; then
    "$brivo" prefs set currentLevelID "$first" --obscured --data-dir "$data" >/dev/null
  fi
  "$brivo" --headless --offline --seed 7 --data-dir "$data" --autoplay --levels "$levels" --script "$script" \
    --trace "$out/$name.trace" 2>/dev/null | sed -E 's/ wall [^ ]+$//' >"$out/$name.levels"
  sha256sum "$out/$name.levels" "$out/$name.trace" | sed "s#  $out/#  #"
}

record "levels1-$levels" 0
record "levels101-$((100 + levels))" 100

if [ -n "$base" ]; then
  for f in "$base"/*.levels "$base"/*.trace; do
    name=$(basename "$f")
    if ! cmp -s "$f" "$out/$name"; then
      echo "DIFFERENT: $name" >&2
      diff <(head -c 20000000 "$f") <(head -c 20000000 "$out/$name") | head -20 >&2
      exit 1
    fi
  done
  echo "identical to $base"
fi
