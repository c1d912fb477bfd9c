/*
 * Runs the application out of a shared object: the path is derived from the executable's own
 * location, the object is loaded into this process, and its C entry point has control until it
 * returns.
 */
#include "runner/app_library.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <vector>

namespace tamberlo::runner {

std::filesystem::path programFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

std::filesystem::path appLibraryPath() { return programFolder() / "data" / "app.so"; }

int runAppLibrary(const std::filesystem::path& library, const std::vector<std::string>& arguments) {
  // RTLD_NOW resolves every symbol here, so an unresolved one fails the load, not a later call.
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
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // By C convention argv[argc] is null, and the count passed on leaves it out.
  argv.push_back(nullptr);
  return entry(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace tamberlo::runner
