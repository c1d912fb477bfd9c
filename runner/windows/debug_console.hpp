#pragma once

#include "runner/windows/engine_library.hpp"

namespace tamberlo::windows {

// Gives the process a new console and points the standard streams at it,
// the engine's included. Every failure is silent: no console is normal.
void AttachDebugConsole(const EngineApi& engine);

// A console for the process: the parent's when it has one, else a new one
// only under a debugger, else none.
void AttachProcessConsole(const EngineApi& engine);

}  // namespace tamberlo::windows
