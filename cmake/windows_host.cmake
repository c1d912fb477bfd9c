# The Windows host program, cross-compiled with mingw-w64 as a project of
# its own (runner/windows) into windows/ of this build, and its tests run
# under Wine on an Xvfb screen. Without the tool chain the Windows part is
# left out; scripts/setup-deps installs it.
find_program(TAMBERLO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(TAMBERLO_MINGW_WINDRES x86_64-w64-mingw32-windres)
if(NOT TAMBERLO_MINGW_CXX OR NOT TAMBERLO_MINGW_WINDRES)
  message(STATUS "Windows host: no mingw-w64 tool chain (x86_64-w64-mingw32-g++-posix, -windres), not built")
  return()
endif()

set(windows_build_dir ${PROJECT_BINARY_DIR}/windows)
set(windows_tests OFF)
if(TAMBERLO_BUILD_TESTS)
  find_program(TAMBERLO_WINE wine)
  find_program(TAMBERLO_XVFB Xvfb)
  find_path(TAMBERLO_GTEST_SOURCE_DIR src/gtest-all.cc PATHS /usr/src/googletest/googletest NO_DEFAULT_PATH)
  if(TAMBERLO_WINE AND TAMBERLO_XVFB AND TAMBERLO_GTEST_SOURCE_DIR)
    set(windows_tests ON)
  else()
    message(STATUS "Windows host: no wine, Xvfb or googletest sources, its tests are left out")
  endif()
endif()

set(windows_launcher)
if(CCACHE_PROGRAM)
  set(windows_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
set(windows_gtest)
if(windows_tests)
  set(windows_gtest -DTAMBERLO_GTEST_SOURCE_DIR=${TAMBERLO_GTEST_SOURCE_DIR})
endif()

include(ExternalProject)
# Built on every build (its own build finds nothing to do when nothing
# changed), two compiles at a time.
ExternalProject_Add(windows_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/runner/windows
  BINARY_DIR ${windows_build_dir}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DTAMBERLO_VERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    -DTAMBERLO_BUILD_NUMBER=${PROJECT_VERSION_TWEAK}
    ${windows_gtest} ${windows_launcher}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${windows_build_dir} -j 2
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

if(windows_tests)
  set(wine_session ${PROJECT_SOURCE_DIR}/tests/runner/windows/wine_session.sh)
  add_test(NAME windows_host_session_start COMMAND ${wine_session} start ${windows_build_dir})
  add_test(NAME windows_host_session_stop COMMAND ${wine_session} stop ${windows_build_dir})
  add_test(NAME windows_host
    COMMAND ${wine_session} run ${windows_build_dir} ${windows_build_dir}/tests_runner_windows.exe)
  set_tests_properties(windows_host_session_start PROPERTIES
    FIXTURES_SETUP windows_session RESOURCE_LOCK windows_session LABELS runner TIMEOUT 600)
  set_tests_properties(windows_host_session_stop PROPERTIES
    FIXTURES_CLEANUP windows_session RESOURCE_LOCK windows_session LABELS runner)
  set_tests_properties(windows_host PROPERTIES
    FIXTURES_REQUIRED windows_session RESOURCE_LOCK windows_session LABELS runner TIMEOUT 900)
  if(TARGET tests_of_runner)
    add_dependencies(tests_of_runner windows_host)
  endif()
endif()
