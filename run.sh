#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo root folder when there is none,
# and starts the monitor on a simulated antenna unit.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zpv_install_missing
zpv_build

bin=build/bin
root="${ZPV_ROOT:-$HOME/zpv}"
if ! ls "$root" 2>/dev/null | grep -qi '^zpv\.mdb$'; then
  "$bin/zpvdb" demo --root "$root"
  echo "Made a demo club in $root"
else
  echo "Using the data root $root"
fi
