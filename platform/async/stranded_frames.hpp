#pragma once

#include <coroutine>

namespace tamberlo {

// Coroutine frames that await a future nothing can finish any more. Such a
// frame is not freed inside its own await: clang still reads the frame
// after the await suspends it (for the temporaries of a conditional, say).
// It waits here until control has left it, and is freed (its locals
// destroyed, no line of it run) when the answer that resumed it returns or
// the loop ends its current task.
void strandFrame(std::coroutine_handle<> frame);
// Frees every frame this thread stranded.
void freeStrandedFrames();

}  // namespace tamberlo
