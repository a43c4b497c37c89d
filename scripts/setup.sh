#!/usr/bin/env bash
# Sourced by run.sh and test.sh: installs what is missing and builds in build/.
set -euo pipefail

ZPV_PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-serialport-dev
  libqt6sql6-sqlite xvfb xauth poppler-utils libbenchmark-dev fonts-dejavu-core
  fonts-liberation2 libcurl4-openssl-dev python3-pyftpdlib python3-openssl
  xdotool clang libclang-rt-14-dev)
# Wanted but not required: the page screenshots use a headless browser and
# are skipped, with a message, where it cannot be installed.
ZPV_OPTIONAL_PACKAGES=(chromium)

zpv_install_missing() {
  local missing=()
  for p in "${ZPV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  local optional=()
  for p in "${ZPV_OPTIONAL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || optional+=("$p")
  done
  if ((${#optional[@]})); then
    echo "Installing (optional): ${optional[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    { DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${optional[@]}" ||
      { $sudo apt-get update && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y \
        --no-install-recommends "${optional[@]}"; }; } ||
      echo "Could not install ${optional[*]}: the tests that need it are skipped."
  fi
}

zpv_build() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$top/build" -j "$(nproc)"
}
