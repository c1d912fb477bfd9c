#pragma once

namespace tamberlo {

class Scheduler;

// Counts the worker threads that will still post to a scheduler, so that a
// scheduler going away waits for them instead of taking their results into
// freed memory. Workers only compute, never wait on the loop, so the wait
// ends.
void backgroundWorkStarted(const Scheduler* scheduler);
void backgroundWorkFinished(const Scheduler* scheduler);
// Called first thing by a scheduler's destructor.
void waitForBackgroundWork(const Scheduler* scheduler);

}  // namespace tamberlo
