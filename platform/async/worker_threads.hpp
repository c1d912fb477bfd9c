#pragma once

#include <functional>

namespace tamberlo {

// Runs `work` on a worker thread. A thread, once started, is kept and takes
// the next work when it is done: starting and ending threads changes the
// process's memory map, which can hold up the loop's core for milliseconds
// on a virtual machine. A new thread starts whenever none is free, so work
// never waits behind other work; after a burst, a few threads stay.
void runOnWorker(std::function<void()> work);

}  // namespace tamberlo
