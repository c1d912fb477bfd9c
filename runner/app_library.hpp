#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamberlo::runner {

// The folder holding the running program, read from the system rather than
// from the working directory, so a library planted in another folder is
// never loaded.
std::filesystem::path programFolder();

// The application library beside the program: <program folder>/data/app.so.
std::filesystem::path appLibraryPath();

// Loads the application library and runs its entry point with the given
// arguments. Returns the entry point's exit code, or 1 with a message on
// stderr when the library cannot be loaded.
int runAppLibrary(const std::filesystem::path& library, const std::vector<std::string>& arguments);

}  // namespace tamberlo::runner
