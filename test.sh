#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, with clang-tidy over
# our sources beside them when it is installed (scripts/clangtidy.sh); then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan), runs every test there, and runs each fuzz target for a
# bounded time. Exits non-zero on any failure or finding.
#
# ZPV_TEST_QUICK=1 skips the clang-tidy, sanitizer and fuzz stages (for quick local
# runs); arguments are passed to ctest (./test.sh -R releasefiles).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
source scripts/hardening.sh
source scripts/clangtidy.sh
zpv_install_missing

stage() {
  echo "== $1 ($((SECONDS / 60)) min $((SECONDS % 60)) s)"
}

# clang-tidy runs in the background at low priority while the tests run:
# they mostly wait on programs, timers and pseudo-terminals, and the checks
# fill those gaps instead of adding minutes of their own.
tidy_pid=""
tidy_log=""
stop_tidy() {
  if [ -n "$tidy_pid" ]; then
    kill -- "-$tidy_pid" 2>/dev/null || kill "$tidy_pid" 2>/dev/null || true
  fi
}
trap stop_tidy EXIT

stage "build"
zpv_build
export QT_QPA_PLATFORM=offscreen

if [ "${ZPV_TEST_QUICK:-0}" != 1 ]; then
  if zpv_clang_tidy_available; then
    tidy_log=build/clang-tidy.log
    stage "clang-tidy started beside the tests (log: $tidy_log)"
    set -m
    rm -f build/clang-tidy.status
    (
      status=0
      nice -n 15 bash -c 'source scripts/clangtidy.sh && zpv_clang_tidy' >"$tidy_log" 2>&1 ||
        status=$?
      echo "$status" >build/clang-tidy.status
    ) &
    tidy_pid=$!
    set +m
  else
    stage "clang-tidy is not installed: no static checks"
  fi
fi

stage "tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"

if [ "${ZPV_TEST_QUICK:-0}" = 1 ]; then
  stage "done (ZPV_TEST_QUICK=1: no clang-tidy, no sanitizer build, no fuzzing)"
  exit 0
fi
stage "sanitizer build (build-asan)"
zpv_sanitizer_build
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
zpv_sanitizer_tests "$@"
stage "fuzzing"
# In a subshell, so that its waits for the fuzz targets never take the
# clang-tidy job's end for one of theirs.
(zpv_fuzz)
if [ -n "$tidy_pid" ]; then
  stage "waiting for clang-tidy"
  wait "$tidy_pid" 2>/dev/null || true
  tidy_pid=""
  cat "$tidy_log"
  tidy_status=$(cat build/clang-tidy.status 2>/dev/null || echo 1)
  [ "$tidy_status" -eq 0 ] || { echo "clang-tidy failed" >&2; exit 1; }
fi
stage "done"
