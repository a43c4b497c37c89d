#!/usr/bin/env bash
# Sourced by run.sh and test.sh: installs what is missing and builds in build/.
set -euo pipefail

ZPV_PACKAGES=(build-essential cmake ninja-build qt6-base-dev qt6-serialport-dev
  libqt6sql6-sqlite xvfb xauth poppler-utils libbenchmark-dev fonts-dejavu-core
  fonts-liberation2 clang libclang-rt-14-dev)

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
}

zpv_build() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$top/build" -j "$(nproc)"
}
