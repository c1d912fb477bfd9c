#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tamberlo {

// Called first in main. glibc keeps freed small blocks on lists of their
// own and folds them into free space later, all at once, in whichever
// thread next makes or frees a large block of that heap. Workers free what
// the loop made (a shop's rows copied for a push, pages read from the
// store), so the loop met a million such blocks as one 15–40 ms turn, or
// waited on the heap's lock while a worker folded them. Without those
// lists each block is folded as it is freed, by the thread that frees it.
inline void foldFreedBlocksAsFreed() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}

}  // namespace tamberlo
