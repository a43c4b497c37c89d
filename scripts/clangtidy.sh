#!/usr/bin/env bash
# The clang-tidy stage: the checks of .clang-tidy over our own sources (not
# the tests, benchmarks or generated moc files), with the compile commands
# of build/ (CMAKE_EXPORT_COMPILE_COMMANDS is on). Fails on any finding.
# Sourced by test.sh, which runs it when clang-tidy is installed; run it by
# hand as scripts/clangtidy.sh after a build.
#
#   ZPV_TIDY_JOBS   files checked at once (default: the number of cores)

zpv_clang_tidy_available() {
  command -v run-clang-tidy >/dev/null 2>&1 && command -v clang-tidy >/dev/null 2>&1
}

zpv_clang_tidy() {
  local top log status
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [ ! -f "$top/build/compile_commands.json" ]; then
    echo "clang-tidy: no build/compile_commands.json; build first" >&2
    return 1
  fi
  log=$(mktemp)
  status=0
  run-clang-tidy -p "$top/build" -j "${ZPV_TIDY_JOBS:-$(nproc)}" -quiet \
    "^$top/(common|monitor|skyloft|perchup|knobby|tools)/.*\\.cpp\$" >"$log" 2>&1 || status=$?
  # Only the findings: clang-tidy also counts the warnings it suppressed in
  # Qt's headers, which says nothing.
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error): |^[[:space:]]+[0-9]+ \|' |
    grep -v 'warnings generated' || true
  if [ "$status" -ne 0 ]; then
    echo "clang-tidy: findings above (full output in $log)" >&2
    return 1
  fi
  rm -f "$log"
  echo "clang-tidy: no findings"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  zpv_clang_tidy_available || { echo "clang-tidy is not installed" >&2; exit 1; }
  zpv_clang_tidy
fi
