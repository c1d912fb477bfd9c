#pragma once

#include <cstddef>

namespace tamberlo {

// The cores this process may run on (its CPU affinity, as a container or
// taskset limits it), at least 1: the number of workers that can truly run
// at once.
size_t usableCores();

}  // namespace tamberlo
