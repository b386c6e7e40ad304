#!/usr/bin/env bash
# Cold start of the desktop game to its first frame on screen, under a virtual display (Xvfb, 540 x 960) with
# whatever GL driver the machine has (Mesa's software rasteriser on a machine without a GPU). Launches the game
# RUNS times one after the other, each to its first frame, and prints, for each step of the start-up, when it
# ended (milliseconds after the launch) and how long it took: the minimum and the median over the runs. The
# first launch, into an empty data directory, is printed on its own line and left out of the figures (it
# makes the store that the later launches find). The game reports its steps through
# BRIVO_STARTUP_TIMES (see src/app/desktop/StartupTimes.h). Arguments after -- go to the game.
#
#   scripts/startup_time.sh [--brivo PATH] [--runs N] [-- GAME ARGS...]
set -euo pipefail

brivo=build/release/src/app/brivo
runs=10
while [ $# -gt 0 ]; do
  case "$1" in
    --brivo) brivo=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [--brivo PATH] [--runs N] [-- GAME ARGS...]" >&2; exit 2 ;;
  esac
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 2; }
[ -x "$brivo" ] || { echo "no game at $brivo (build the release preset first)" >&2; exit 2; }
[ "$runs" -ge 1 ] 2>/dev/null || { echo "--runs needs a positive count" >&2; exit 2; }
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 540x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 -u "$displayfd" display || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
exec {displayfd}>&-

# Microseconds since the epoch, from bash's own clock (no process is started to read it).
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo "$t"
}

# One launch into data directory $1; its marks, as "name milliseconds-after-launch", go to $2.
launch() {
  local data=$1 out=$2 marks="$work/marks"
  shift 2
  rm -f "$marks"
  local start
  start=$(now_us)
  if ! DISPLAY=":$display" BRIVO_STARTUP_TIMES="$marks" "$brivo" --data-dir "$data" --frames 2 "$@" \
    >"$work/game.log" 2>&1; then
    echo "the game failed:" >&2
    tail -5 "$work/game.log" >&2
    exit 1
  fi
  [ -s "$marks" ] || { echo "the game wrote no start-up times (no window?):" >&2; tail -5 "$work/game.log" >&2; exit 1; }
  awk -v start="$start" '{ printf "%s %.1f\n", $1, ($2 - start) / 1000 }' "$marks" >"$out"
}

summary() {
  # Input: "run name ms" lines; output per mark in order of first appearance: min and median of its time
  # after launch and of its step (time since the mark before it).
  awk '
    { if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 }
      at[$2, $1] = $3; runs[$1] = 1 }
    function sortn(a, k,    i, j, t) { for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t } }
    function median(a, k) { return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
    END {
      printf "%-10s %22s %22s\n", "step", "ends at (min / median)", "takes (min / median)"
      for (i = 1; i <= n; i++) {
        k = 0; delete ends; delete takes
        for (r in runs) {
          if (!((order[i], r) in at)) continue
          ends[++k] = at[order[i], r]
          takes[k] = i > 1 ? at[order[i], r] - at[order[i - 1], r] : at[order[i], r]
        }
        sortn(ends, k); sortn(takes, k)
        printf "%-10s %10.1f / %6.1f ms %10.1f / %6.1f ms\n", order[i], ends[1], median(ends, k), takes[1], median(takes, k)
      }
    }'
}

launch "$work/data" "$work/first" "$@"
echo "first launch (empty data directory): first frame at $(awk '$1 == "swap" { print $2 }' "$work/first") ms"
: >"$work/all"
for ((run = 1; run <= runs; run++)); do
  launch "$work/data" "$work/run" "$@"
  awk -v r="$run" '{ print r, $1, $2 }' "$work/run" >>"$work/all"
done
echo "$runs launches:"
summary <"$work/all"
