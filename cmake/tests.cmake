# Test programs, one per folder of tests, each linked to the layer its units
# live in, so a test of a lower layer builds without the layers above it.
include(GoogleTest)

# Fixtures and fakes for the layers up to services; the widget harness,
# which needs a QApplication, is a library of its own, linked by the test
# folders that use it.
file(GLOB support_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
list(REMOVE_ITEM support_srcs ${PROJECT_SOURCE_DIR}/tests/support/widget_harness.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/zxing_reader.cpp)
add_library(test_support STATIC ${support_srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
set_target_properties(test_support PROPERTIES AUTOMOC OFF)
target_link_libraries(test_support PUBLIC services GTest::gtest GTest::gmock GTest::gtest_main PkgConfig::ZBAR)
tamberlo_sanitize_lower(test_support)
target_include_directories(test_support PUBLIC ${PROJECT_SOURCE_DIR})
# Where tests find the source tree and the build when the environment does
# not say (ctest can pass only one environment entry through discovery).
target_compile_definitions(test_support PUBLIC
  TAMBERLO_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAMBERLO_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_library(test_widgets STATIC ${PROJECT_SOURCE_DIR}/tests/support/widget_harness.cpp)
target_link_libraries(test_widgets PUBLIC ui test_support Qt6::Test)

# The library a folder of tests links, by its first folder under tests/.
set(test_layer_build platform)
set(test_layer_platform platform)
set(test_layer_domain domain)
set(test_layer_core core)
set(test_layer_services services)
# The NIIMBOT print plugin belongs to the services layer.
set(test_layer_niimbot_print services)
set(test_layer_ui test_widgets)
set(test_layer_features startup test_widgets)
set(test_layer_app startup test_widgets)
set(test_layer_runner runner_host)

# The test folders a LOWER sanitized build instruments with their layers;
# not the layering test, which only reads files and runs six times slower so.
set(lower_test_layers platform domain core services niimbot_print)

# One precompiled header per layer (and per layer with widgets), shared by
# its test programs; the donor links what they link, so the flags match.
function(tamberlo_test_pch kind)
  set(donor test_pch_${kind})
  if(NOT TARGET ${donor})
    add_library(${donor} STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${donor} PRIVATE ${ARGN} test_support)
    target_precompile_headers(${donor} PRIVATE ${TAMBERLO_STD_PCH} <gtest/gtest.h> <gmock/gmock.h>)
    string(REGEX REPLACE "_widgets$" "" kind_layer ${kind})
    if(kind_layer IN_LIST lower_test_layers)
      tamberlo_sanitize_lower(${donor})
    endif()
  endif()
endfunction()

# ctest lists each test case by name (discovery) and runs each case in a
# process of its own; linking is what grows with every program. A process
# costs about 0.15 s of CPU before its case runs (Qt's libraries, the
# application and its fonts), about as much as the average case, so CI,
# on two cores, runs each program as one process instead.
option(TAMBERLO_TEST_EACH_CASE "One ctest entry and process per test case (ctest -R Suite.Case)" ON)
file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*_test.cpp)
# The Windows host's tests are built with its own tool chain (cmake/windows_host.cmake).
list(FILTER test_srcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/tests/runner/windows/")

# One program per area, tests/<layer>/<area>/ with every folder below it, so
# that sub-folders add no link steps; the UI kit is one area. A folder named
# pcsc is a program of its own: its cases share the smart-card service.
function(tamberlo_test_program out src)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
  get_filename_component(rel ${rel} DIRECTORY)
  if(rel MATCHES "^(.*/pcsc)(/|$)")
    set(program ${CMAKE_MATCH_1})
  elseif(rel MATCHES "^tests/ui(/|$)")
    set(program tests/ui)
  elseif(rel MATCHES "^(tests/[^/]+/[^/]+)")
    set(program ${CMAKE_MATCH_1})
  else()
    set(program ${rel})
  endif()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

set(test_programs)
foreach(src IN LISTS test_srcs)
  tamberlo_test_program(program ${src})
  string(REPLACE "/" "_" name ${program})
  list(APPEND test_programs ${program})
  list(APPEND test_srcs_of_${name} ${src})
endforeach()
list(REMOVE_DUPLICATES test_programs)

foreach(rel IN LISTS test_programs)
  string(REPLACE "/" "_" name ${rel})
  set(dir_srcs ${test_srcs_of_${name}})
  string(REGEX REPLACE "^tests/([^/]+).*" "\\1" layer ${rel})
  if(NOT DEFINED test_layer_${layer})
    message(FATAL_ERROR "${rel}: no layer named ${layer}")
  endif()
  add_executable(${name} ${dir_srcs})
  # Moc only where a test declares its own Qt objects; the widget harness
  # only where a test uses it.
  set(declares_qobject OFF)
  set(uses_widgets OFF)
  foreach(src IN LISTS dir_srcs)
    file(STRINGS ${src} found REGEX "Q_OBJECT")
    if(found)
      set(declares_qobject ON)
    endif()
    file(STRINGS ${src} found REGEX "tests/support/widget_harness.hpp")
    if(found)
      set(uses_widgets ON)
    endif()
  endforeach()
  if(NOT declares_qobject)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  set(links ${test_layer_${layer}})
  set(pch_kind ${layer})
  if(uses_widgets)
    list(APPEND links test_widgets)
    set(pch_kind ${layer}_widgets)
  endif()
  target_link_libraries(${name} PRIVATE ${links} test_support tamberlo_allocator)
  tamberlo_test_pch(${pch_kind} ${links})
  target_precompile_headers(${name} REUSE_FROM test_pch_${pch_kind})
  if(layer IN_LIST lower_test_layers)
    tamberlo_sanitize_lower(${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # Folders named ...pcsc talk to the smart-card service the fixture below
  # brings up, one test at a time.
  set(pcsc_properties)
  if(rel MATCHES "pcsc$")
    set(pcsc_properties FIXTURES_REQUIRED pcscd RESOURCE_LOCK pcscd)
    add_dependencies(${name} pcscd_fixture)
  endif()
  # The app tests start the host program.
  if(name STREQUAL "tests_app")
    add_dependencies(${name} tamberlo)
  endif()
  if(TAMBERLO_TEST_EACH_CASE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS ${layer} ${pcsc_properties})
  else()
    # A failing run prints only the failed cases; the longest program
    # takes minutes on two cores under the sanitizers.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_BRIEF=1" LABELS ${layer} TIMEOUT 1800 ${pcsc_properties})
  endif()
  # Every test program of a layer, for runs of some layers only.
  if(NOT TARGET tests_of_${layer})
    add_custom_target(tests_of_${layer})
  endif()
  add_dependencies(tests_of_${layer} ${name})
endforeach()

# A second barcode reader beside zbar, for the programs that read labels
# back; apart from zbar's compile, whose C++ header its macros break.
add_library(test_zxing STATIC ${PROJECT_SOURCE_DIR}/tests/support/zxing_reader.cpp)
set_target_properties(test_zxing PROPERTIES AUTOMOC OFF)
target_link_libraries(test_zxing PUBLIC test_support PRIVATE ZXing::ZXing)
tamberlo_sanitize_lower(test_zxing)
target_link_libraries(tests_services_print PRIVATE test_zxing)

# The smart-card service with vpcd's virtual readers, for the PC/SC tests:
# started when none answers, and only then stopped again.
add_executable(pcscd_fixture ${PROJECT_SOURCE_DIR}/tests/support/pcscd/pcscd_fixture.cpp)
set_target_properties(pcscd_fixture PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
target_link_libraries(pcscd_fixture PRIVATE PkgConfig::PCSCLITE)
set(pcscd_pid_file ${PROJECT_BINARY_DIR}/tests/pcscd.pid)
add_test(NAME pcscd_start COMMAND pcscd_fixture start ${pcscd_pid_file})
add_test(NAME pcscd_stop COMMAND pcscd_fixture stop ${pcscd_pid_file})
set_tests_properties(pcscd_start PROPERTIES FIXTURES_SETUP pcscd RESOURCE_LOCK pcscd)
set_tests_properties(pcscd_stop PROPERTIES FIXTURES_CLEANUP pcscd RESOURCE_LOCK pcscd)
