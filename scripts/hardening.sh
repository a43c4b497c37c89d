#!/usr/bin/env bash
# Sourced by test.sh after scripts/setup.sh: the second build, with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang, in build-asan), the
# whole test suite run in it, and the fuzz targets (fuzz/) run for a bounded
# time each. Every stage fails on any finding.
#
#   ZPV_FUZZ_SECONDS   time per fuzz target (default 60)
#   ZPV_FUZZ_JOBS      fuzz targets run at once (default: all five)

zpv_top() {
  cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd
}

# Any sanitizer finding ends the program with a report on standard error.
# LeakSanitizer runs too. The only suppressions are for system libraries that
# a window on an X display brings in (scripts/*-suppressions.txt say why).
zpv_sanitizer_env() {
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1:suppressions=$(zpv_top)/scripts/asan-suppressions.txt"
  export LSAN_OPTIONS="suppressions=$(zpv_top)/scripts/lsan-suppressions.txt"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
}

zpv_sanitizer_build() {
  local top
  top=$(zpv_top)
  # Debug keeps Qt's inline asserts (bounds of QList, QByteArrayView, ...)
  # in our code. Unoptimised with line tables builds in half the time of -O1
  # and still gives file and line in every report; the code under fuzzing is
  # optimised all the same (fuzz/CMakeLists.txt). The benchmarks are left
  # out: they measure the optimised build and test nothing.
  cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
    -DZPV_SANITIZE=ON -DZPV_PARTS="common;knobby;monitor;skyloft;perchup;tools" >/dev/null
  cmake --build "$top/build-asan" -j "$(nproc)"
}

zpv_sanitizer_tests() {
  local top
  top=$(zpv_top)
  (zpv_sanitizer_env && ctest --test-dir "$top/build-asan" --output-on-failure -j "$(nproc)" "$@")
}

# Runs one fuzz target for ZPV_FUZZ_SECONDS over its kept corpus, its seeds
# and the inputs kept in fuzz/regressions. An input that breaks an
# invariant, crashes, leaks, runs over 10 s or over 1 GB is a finding: it is
# kept in build-asan/fuzz/findings and the target fails.
zpv_fuzz_one() {
  local top=$1 name=$2 seconds=$3
  local out="$top/build-asan/fuzz"
  local inputs=("$out/corpus/$name" "$out/seeds/$name")
  [ -d "$top/fuzz/regressions/$name" ] && inputs+=("$top/fuzz/regressions/$name")
  local extra=()
  [ -f "$top/fuzz/$name.dict" ] && extra+=("-dict=$top/fuzz/$name.dict")
  mkdir -p "$out/corpus/$name" "$out/findings" "$out/tmp"
  if TMPDIR="$out/tmp" "$top/build-asan/bin/fuzz_$name" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=1024 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$name-" "${extra[@]}" "${inputs[@]}" \
    >"$out/$name.log" 2>&1; then
    echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$') inputs in ${seconds} s, no finding"
  else
    echo "fuzz_$name: FINDING (log: $out/$name.log)"
    grep -E 'invariant broken|ERROR:|SUMMARY:|Test unit written to' "$out/$name.log" | sed 's/^/  /'
    echo "  reproduce: build-asan/bin/fuzz_$name <the test unit above>; once mended, keep the"
    echo "  input in fuzz/regressions/$name/ so the sanitizer test run replays it"
    return 1
  fi
}

zpv_fuzz() {
  local top seconds jobs
  top=$(zpv_top)
  seconds=${ZPV_FUZZ_SECONDS:-60}
  local names=(framefinder releasefile basketfile arrivalfile strayfile)
  # All at once by default: each target still runs for its full time, and
  # the stage takes one minute instead of three on two cores.
  jobs=${ZPV_FUZZ_JOBS:-${#names[@]}}
  for name in "${names[@]}"; do
    if [ ! -x "$top/build-asan/bin/fuzz_$name" ]; then
      echo "fuzz_$name was not built: the sanitizer build needs clang with libFuzzer (libclang-rt-14-dev)" >&2
      return 1
    fi
  done
  local status="$top/build-asan/fuzz/status"
  rm -rf "$status" "$top/build-asan/fuzz/tmp"
  mkdir -p "$status"
  zpv_sanitizer_env
  echo "Fuzzing ${#names[@]} targets, ${seconds} s each, ${jobs} at a time"
  for name in "${names[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    (zpv_fuzz_one "$top" "$name" "$seconds" || touch "$status/$name") &
  done
  wait
  local failed
  failed=$(ls "$status")
  if [ -n "$failed" ]; then
    echo "Fuzzing found faults in:" $failed
    return 1
  fi
}
