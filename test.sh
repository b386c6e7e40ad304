#!/usr/bin/env bash
# Installs what is missing (Xvfb and jq included, for the window and interface tests), builds the debug
# preset with warnings as errors and runs every test, then builds the browser version and plays it in headless
# Chromium (scripts/web.sh test). `./test.sh asan` runs the native suite under ASan+UBSan; `./test.sh tsan` builds
# and runs only the ads tests (the ad networks' report threads, the dispatcher, the web requests' thread and
# the services server) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
brivo_install_packages xvfb xauth jq clang-format libgl1-mesa-dri
preset=${1:-debug}
if [ "$preset" = tsan ]; then
    cmake --preset tsan >/dev/null
    cmake --build --preset tsan --target brivo_ads_tests
    ctest --preset tsan -L '^ads$' -j "${BRIVO_TEST_JOBS:-$(nproc)}"
    exit
fi
brivo_build "$preset"
ctest --preset "$preset" -j "${BRIVO_TEST_JOBS:-$(nproc)}"
# The browser build, played in headless Chromium, with the plain run only; BRIVO_WEB=0 leaves it out.
if [ "$preset" = debug ] && [ "${BRIVO_WEB:-1}" != 0 ]; then
    scripts/web.sh test
fi
