# One program per bench/<name>_bench.cpp, with the shared main that prints
# each figure beside its target.
add_library(bench_support STATIC ${PROJECT_SOURCE_DIR}/bench/support/bench_main.cpp)
set_target_properties(bench_support PROPERTIES AUTOMOC OFF)
target_link_libraries(bench_support PUBLIC benchmark::benchmark)
target_include_directories(bench_support PUBLIC ${PROJECT_SOURCE_DIR})
# The shipped fonts, for the documents' benchmarks.
target_compile_definitions(bench_support PUBLIC TAMBERLO_BENCH_ASSETS="${PROJECT_SOURCE_DIR}/assets")

file(GLOB bench_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*_bench.cpp)
set(bench_targets)
foreach(src IN LISTS bench_srcs)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE startup bench_support tamberlo_allocator)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  list(APPEND bench_targets ${name})
endforeach()
add_custom_target(benchmarks DEPENDS ${bench_targets})
