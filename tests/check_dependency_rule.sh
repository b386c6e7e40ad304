#!/usr/bin/env bash
# Checks the layering of src/:
# - game folders include only the standard library, each other and the engine's concern folders;
# - engine headers never include a third-party library, so none reaches a game folder through them;
# - each third-party library stays in the engine folder of its concern (or a front end); GL comes through
#   desktop/GlApi.h, which the browser build points at WebGL;
# - core, the base every concern builds on, includes no other concern from its headers.
set -u
src=${1:?usage: check_dependency_rule.sh SRC_DIR}
game="flow level cars scoring screens services presentation content"
concerns="core|physics|render|ui|audio|store|net|ads"
thirdparty='SDL|epoxy|GL/|AL/|bullet|btBullet|curl|sqlite|nlohmann|spdlog|fmt/|glm|stb_|httplib|emscripten|GLFW'
report=""

add() { [ -n "$2" ] && report+="$1:"$'\n'"$2"$'\n'; }

dirs=()
for d in $game; do [ -d "$src/$d" ] && dirs+=("$src/$d"); done
if [ ${#dirs[@]} -gt 0 ]; then
    add "game folders include a third-party header" \
        "$(grep -rnE "^\s*#\s*include\s*<[^>]*($thirdparty)" "${dirs[@]}")"
    add "game folders include a header outside the game folders and platform/{$concerns}/" \
        "$(grep -rnE '^\s*#\s*include\s*"' "${dirs[@]}" |
            grep -vE "#\s*include\s*\"((flow|level|cars|scoring|screens|services|presentation|content)/|platform/($concerns)/)")"
fi

add "engine headers include a third-party header" \
    "$(grep -rnE "^\s*#\s*include\s*<[^>]*($thirdparty)" --include='*.h' "$src/platform" | grep -vE '/platform/(desktop|web)/')"

# library pattern, then the folders of src/platform allowed to include it
confine() {
    local hits
    hits=$(grep -rnE "^\s*#\s*include\s*<[^>]*($1)" "$src/platform" | grep -vE "/platform/($2)/")
    add "<$1> included outside platform/{$2}/" "$hits"
}
confine 'sqlite' 'store'
confine 'bullet|btBullet' 'physics'
confine 'curl' 'net'
confine 'SDL|epoxy|GL/|AL/|GLFW|emscripten' 'desktop|web'
confine 'spdlog|fmt/' 'core'
# The renderer also runs in the browser build, which has WebGL's header instead of libepoxy.
add "<epoxy/...> included in platform/ other than through desktop/GlApi.h" \
    "$(grep -rnE '^\s*#\s*include\s*<epoxy/' "$src/platform" | grep -v '/platform/desktop/GlApi\.h:')"

if [ -d "$src/platform/core" ]; then
    add "core headers include another concern" \
        "$(grep -nE '^\s*#\s*include\s*"platform/' "$src"/platform/core/*.h | grep -v '"platform/core/')"
fi

if [ -n "$report" ]; then
    printf '%s' "$report"
    exit 1
fi
echo "dependency rule holds"
