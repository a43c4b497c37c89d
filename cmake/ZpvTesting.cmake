# zpv_add_qtest(<name> SOURCES <files...> LIBS <targets...>)
#
# Builds a QtTest program and registers it with CTest. Every test runs
# offscreen, with its own data root and its own settings folder under the
# build tree, so no test ever touches the operator's ~/zpv or settings.
function(zpv_add_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(scratch ${CMAKE_BINARY_DIR}/test-scratch/${name})
  file(MAKE_DIRECTORY ${scratch}/root ${scratch}/config ${scratch}/runtime)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZPV_ROOT=${scratch}/root;XDG_CONFIG_HOME=${scratch}/config;XDG_RUNTIME_DIR=${scratch}/runtime;ZPV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ZPV_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
endfunction()

# One QtTest program per tst_*.cpp file of the calling folder.
function(zpv_add_qtests_in_folder)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    zpv_add_qtest(${name} SOURCES ${src} ${ARG_EXTRA_SOURCES} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
