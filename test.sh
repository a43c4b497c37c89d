#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, runs clang-tidy
# over our sources when it is installed (scripts/clangtidy.sh); then builds again
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), runs
# every test there, and runs each fuzz target for a bounded time. Exits
# non-zero on any failure or finding.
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

stage "build"
zpv_build
export QT_QPA_PLATFORM=offscreen
stage "tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"

if [ "${ZPV_TEST_QUICK:-0}" = 1 ]; then
  stage "done (ZPV_TEST_QUICK=1: no clang-tidy, no sanitizer build, no fuzzing)"
  exit 0
fi
if zpv_clang_tidy_available; then
  stage "clang-tidy"
  zpv_clang_tidy
else
  stage "clang-tidy is not installed: no static checks"
fi
stage "sanitizer build (build-asan)"
zpv_sanitizer_build
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
zpv_sanitizer_tests "$@"
stage "fuzzing"
zpv_fuzz
stage "done"
