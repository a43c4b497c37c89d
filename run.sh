#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo root folder when there is
# none, starts a simulated antenna unit on a virtual serial port and the
# monitor on it, on a new training flight (so every run shows pigeons
# arriving), monitoring at once.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zpv_install_missing
zpv_build

bin=build/bin
root="${ZPV_ROOT:-$HOME/zpv}"
if ! ls "$root" 2>/dev/null | grep -qi '^zpv\.mdb$'; then
  "$bin/zpvdb" demo --root "$root"
else
  echo "Using the data root $root"
fi

# The simulated antenna unit prints the device path of its virtual serial
# port on its first line, then plays the flight once the monitor opens it.
work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$bin/antenna-sim" --root "$root" --basket training.BIN --arrivals 60 --span 180 --second-readings 4 --unknown 3 --seed "$RANDOM" --hold -1 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
port=""
for _ in $(seq 100); do
  port=$(head -n 1 "$work/sim.out" 2>/dev/null || true)
  [ -n "$port" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "The antenna simulator did not start:" >&2
    cat "$work/sim.err" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The antenna simulator gave no port." >&2
  exit 1
fi
echo "A new training flight of the active pigeons (training.LOS, $(date '+%d/%m/%Y %H:%M')):"
echo "the simulated antenna unit on $port brings in 60 pigeons over 3 minutes."

# A fresh flight each run: the monitor starts a new training flight of the
# active pigeons (the last training flight's arrivals go, its journal stays;
# races are not touched).
monitor=("$bin/monitor" --root "$root" --port "$port" --training --autostart)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "${monitor[@]}"
else
  echo "No display: the monitor runs on a virtual display (Xvfb). Ctrl-C saves the lists and ends it."
  xvfb-run -a -s "-screen 0 1366x768x24" "${monitor[@]}"
fi
