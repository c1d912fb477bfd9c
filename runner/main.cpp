#include "runner/app_library.hpp"
#include "runner/host_arguments.hpp"

int main(int argc, char** argv) {
  // The application receives the arguments after the program name.
  return tamberlo::runner::runAppLibrary(tamberlo::runner::appLibraryPath(),
                                         tamberlo::runner::hostArguments(argc, argv));
}
