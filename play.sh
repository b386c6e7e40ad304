#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it: in a window when a display is present,
# otherwise the autoplay bot plays ten levels headless and prints a line per level. Extra arguments go to the
# game (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
brivo_install_packages
# The game alone: the tests and benchmarks are not needed to play.
brivo_build release brivo
bin=build/release/src/app/brivo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "no display: the autoplay bot plays headless"
exec "$bin" --headless --autoplay --levels 10 "$@"
