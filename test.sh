#!/usr/bin/env bash
# Installs what is missing (Xvfb and jq included, for the window and interface tests), builds the debug
# preset with warnings as errors and runs every test. `./test.sh asan` runs the same suite under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
brivo_install_packages xvfb xauth jq clang-format libgl1-mesa-dri
preset=${1:-debug}
brivo_build "$preset"
ctest --preset "$preset" -j "${BRIVO_TEST_JOBS:-$(nproc)}"
