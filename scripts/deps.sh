#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing, quietly. Sourced by play.sh and test.sh.
set -euo pipefail

BRIVO_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libepoxy-dev libopenal-dev libbullet-dev
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libspdlog-dev libstb-dev libglm-dev libcpp-httplib-dev libssl-dev
  fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev)

brivo_install_packages() {
  local missing=()
  local pkg
  for pkg in "${BRIVO_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# brivo_build PRESET [TARGET ...]: configures and builds the preset, all of it or only the targets named.
brivo_build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
  fi
}
