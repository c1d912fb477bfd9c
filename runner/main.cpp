#include "runner/app_library.hpp"

int main(int argc, char** argv) {
  // The application receives the arguments after the program name.
  return tamberlo::runner::runAppLibrary(tamberlo::runner::appLibraryPath(), argc > 0 ? argc - 1 : 0,
                                         argc > 0 ? argv + 1 : argv);
}
