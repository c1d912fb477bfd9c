#pragma once

#include <cstddef>
#include <cstdlib>

namespace tamberlo {

// After a large value was freed on a worker. The allocator keeps freed small
// blocks on lists of their own and folds them into its free space at the
// next large block made in that heap, or freed next to free space there:
// left for the loop to meet, a million of them take a long turn. Making one
// large block folds the lists of this thread's heap here, off the loop.
inline void foldFreedBlocks() {
  void* volatile block = std::malloc(size_t(1) << 20);
  std::free(block);
}

}  // namespace tamberlo
