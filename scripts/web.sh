#!/usr/bin/env bash
# Builds the browser version of the game with Debian's emscripten:
#   scripts/web.sh            build into build/web/site/ (brivo.html, brivo.js, brivo.wasm, brivo.data)
#   scripts/web.sh serve [P]  build, then serve the site on http://127.0.0.1:P/brivo.html (default 8016)
#   scripts/web.sh test       build, then play it in headless Chromium (tests/web/browser_test.mjs)
#   scripts/web.sh env        print the environment the build runs in (to source it for cmake --preset web)
#
# Nothing is downloaded but Debian packages: Bullet and SQLite have no WebAssembly build in Debian, so their
# Debian source packages are fetched with apt-get source (through an apt configuration of our own that only
# adds Debian's deb-src entry, so the system's is left alone) into build/web-deps/ and compiled with emcc as part
# of the CMake build. Emscripten runs with a configuration of our own: FROZEN_CACHE=False and a writable cache
# seeded with links to the libraries Debian ships prebuilt, so a variant Debian lacks is built once into it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
source scripts/deps.sh
# The browser driver the test uses, from npm (it drives Debian's Chromium; it downloads no browser of its own).
playwright_version=1.66.1

brivo_web_env() {
    export EM_CONFIG=$deps/emscripten/config
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# The emscripten configuration: Debian's, with a cache of ours.
prepare_emscripten() {
    local dir=$deps/emscripten
    mkdir -p "$dir"
    if [ ! -f "$dir/config" ] || [ /usr/share/emscripten/.emscripten -nt "$dir/config" ]; then
        sed -e 's/^FROZEN_CACHE *=.*/FROZEN_CACHE = False/' /usr/share/emscripten/.emscripten >"$dir/config.new"
        printf "\nCACHE = '%s'\n" "$dir/cache" >>"$dir/config.new"
        mv "$dir/config.new" "$dir/config"
    fi
    # Links, not copies: the prebuilt libraries take 750 MB. A cache that emscripten cleared is seeded again.
    if [ ! -e "$dir/cache/sysroot_install.stamp" ]; then
        rm -rf "$dir/cache"
        mkdir -p "$dir/cache"
        cp -rs /usr/share/emscripten/cache/. "$dir/cache/"
        rm -f "$dir/cache/cache.lock"
    fi
}

# Debian's source packages of Bullet and SQLite, unpacked with Debian's patches applied.
fetch_sources() {
    local apt=$deps/apt
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$deps/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian" \
        "$codename main" >"$apt/sources.list"
    local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
    local need=()
    [ -d "$deps/src/bullet" ] || need+=(bullet)
    [ -d "$deps/src/sqlite3" ] || need+=(sqlite3)
    [ ${#need[@]} -eq 0 ] && return 0
    echo "web: fetching the Debian sources of ${need[*]}"
    apt-get -qq "${opts[@]}" update
    local pkg
    for pkg in "${need[@]}"; do
        local tmp=$deps/src/.fetch-$pkg
        rm -rf "$tmp" && mkdir -p "$tmp"
        (cd "$tmp" && apt-get -qq "${opts[@]}" source "$pkg" >/dev/null)
        local unpacked
        unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
        mv "$unpacked" "$deps/src/$pkg"
        rm -rf "$tmp"
    done
}

# SQLite's single-file form, generated from its source tree with the host compiler and tclsh.
make_sqlite_amalgamation() {
    local out=$deps/sqlite
    [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ] && return 0
    echo "web: generating sqlite3.c"
    rm -rf "$out/tree" && mkdir -p "$out/tree"
    (cd "$out/tree" && "$deps/src/sqlite3/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
    mv "$out/tree/sqlite3.c" "$out/tree/sqlite3.h" "$out/"
    rm -rf "$out/tree"
}

case "${1:-build}" in
    env)
        brivo_web_env
        echo "export EM_CONFIG=$EM_CONFIG NODE_PATH=$NODE_PATH"
        exit 0
        ;;
    build | serve | test) ;;
    *)
        echo "usage: scripts/web.sh [build | serve [PORT] | test | env]" >&2
        exit 2
        ;;
esac

if [ "${1:-build}" = test ]; then
    brivo_install_packages emscripten dpkg-dev tcl chromium
else
    brivo_install_packages emscripten dpkg-dev tcl
fi
brivo_web_env
prepare_emscripten
fetch_sources
make_sqlite_amalgamation
start=$(date +%s)
cmake --preset web >/dev/null
cmake --build --preset web
echo "web: built in $(($(date +%s) - start)) s: build/web/site/brivo.html"
site=$root/build/web/site
total=0
for f in brivo.wasm brivo.js brivo.data; do
    size=$(gzip -9 -c "$site/$f" | wc -c)
    total=$((total + size))
    printf 'web: %-10s %9d bytes, %8d gzipped\n' "$f" "$(wc -c <"$site/$f")" "$size"
done
printf 'web: together %d bytes gzipped\n' "$total"

if [ "${1:-build}" = serve ]; then
    port=${2:-8016}
    echo "web: http://127.0.0.1:$port/brivo.html (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi

if [ "${1:-build}" = test ]; then
    modules=$root/build/web-test
    installed=$(node -p "require('$modules/node_modules/playwright-core/package.json').version" 2>/dev/null || true)
    if [ "$installed" != "$playwright_version" ]; then
        mkdir -p "$modules"
        npm install --prefix "$modules" --no-save --no-package-lock --no-audit --no-fund --silent \
            "playwright-core@$playwright_version"
    fi
    BRIVO_WEB_SITE=$site BRIVO_WEB_MODULES=$modules node --test tests/web/browser_test.mjs
fi
