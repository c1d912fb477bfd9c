# Test programs link every layer; shared fixtures live in tests/support.
include(GoogleTest)

file(GLOB_RECURSE support_srcs CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/support/*.cpp ${PROJECT_SOURCE_DIR}/tests/support/*.hpp)
add_library(test_support STATIC ${support_srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(test_support PUBLIC startup GTest::gtest GTest::gmock Qt6::Test PkgConfig::ZBAR)
target_include_directories(test_support PUBLIC ${PROJECT_SOURCE_DIR})
# Where tests find the source tree and the build when the environment does
# not say (ctest can pass only one environment entry through discovery).
target_compile_definitions(test_support PUBLIC
  TAMBERLO_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAMBERLO_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
target_precompile_headers(test_support PRIVATE ${TAMBERLO_STD_PCH} <QtWidgets>
  <gtest/gtest.h> <gmock/gmock.h>)

# One test program per folder of tests: linking is what grows with every
# program. ctest still lists each test case by name (discovery), and runs
# each case in a process of its own.
file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*_test.cpp)
set(test_dirs)
foreach(src IN LISTS test_srcs)
  get_filename_component(dir ${src} DIRECTORY)
  list(APPEND test_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES test_dirs)

foreach(dir IN LISTS test_dirs)
  file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REPLACE "/" "_" name ${rel})
  add_executable(${name} ${dir_srcs})
  # Moc only where a test declares its own Qt objects.
  set(declares_qobject)
  foreach(src IN LISTS dir_srcs)
    file(STRINGS ${src} found REGEX "Q_OBJECT")
    if(found)
      set(declares_qobject ON)
    endif()
  endforeach()
  if(NOT declares_qobject)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  target_link_libraries(${name} PRIVATE test_support GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM test_support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endforeach()
