# Every program of ours (the host, the test and benchmark programs)
# allocates through jemalloc: made for many threads, it never folds a
# million freed blocks of the workers in one turn of the loop, as glibc
# did. Linked into the program, it serves the whole process, the
# application library and Qt included. The sanitizers bring their own.
add_library(tamberlo_allocator INTERFACE)
if(NOT TAMBERLO_SANITIZE)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
  target_link_libraries(tamberlo_allocator INTERFACE PkgConfig::JEMALLOC)
  target_sources(tamberlo_allocator INTERFACE ${PROJECT_SOURCE_DIR}/cmake/jemalloc_settings.cpp)
endif()
