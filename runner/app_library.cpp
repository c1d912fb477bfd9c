#include "runner/app_library.hpp"

#include <dlfcn.h>

#include <cstdio>

namespace tamberlo::runner {

std::filesystem::path programFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

std::filesystem::path appLibraryPath() { return programFolder() / "data" / "app.so"; }

int runAppLibrary(const std::filesystem::path& library, int argc, char** argv) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "tamberlo: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "tamberlo_app_main"));
  if (!entry) {
    std::fprintf(stderr, "tamberlo: %s has no entry point\n", library.c_str());
    return 1;
  }
  return entry(argc, argv);
}

}  // namespace tamberlo::runner
