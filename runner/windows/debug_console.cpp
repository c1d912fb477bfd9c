#include "runner/windows/debug_console.hpp"

#include <io.h>

#include <cstdio>
#include <iostream>

namespace tamberlo::windows {

void AttachDebugConsole(const EngineApi& engine) {
  if (!AllocConsole()) return;
  FILE* stream = nullptr;
  if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  // Errors go where standard output goes when the console cannot take them.
  if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio(true);
  engine.resyncOutputStreams();
}

void AttachProcessConsole(const EngineApi& engine) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) AttachDebugConsole(engine);
}

}  // namespace tamberlo::windows
