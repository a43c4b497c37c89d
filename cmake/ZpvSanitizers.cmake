# ZPV_SANITIZE builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and with the bounds checks of the C++ library
# and (in a Debug build) Qt's own asserts. Any finding ends the program, so a
# test that meets one fails. test.sh makes this build in build-asan with
# clang, which also builds the fuzz targets (fuzz/).
option(ZPV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(ZPV_FUZZ_AVAILABLE OFF)
if(ZPV_SANITIZE)
  # Clang leaves a float divided by zero out of "undefined" (IEEE makes it
  # infinity); here it is always a fault (a speed or a coefficient of
  # infinity), so it is checked too.
  set(zpv_sanitizers address,undefined,float-divide-by-zero)
  add_compile_options(-fsanitize=${zpv_sanitizers} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${zpv_sanitizers})
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  # Timings under the sanitizers mean nothing: no benchmarks in this build.
  list(REMOVE_ITEM ZPV_PARTS bench)

  # The fuzz targets need clang's libFuzzer (Debian: libclang-rt-14-dev).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
    check_cxx_source_compiles([[
      #include <cstddef>
      #include <cstdint>
      extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }
    ]] ZPV_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    set(ZPV_FUZZ_AVAILABLE ${ZPV_HAVE_LIBFUZZER})
  endif()
endif()
