#include "platform/async/stranded_frames.hpp"

#include <vector>

namespace tamberlo {
namespace {

// Frames still here when their thread ends stay unfreed: what they point to
// may be gone by then.
thread_local std::vector<std::coroutine_handle<>> stranded;

}  // namespace

void strandFrame(std::coroutine_handle<> frame) { stranded.push_back(frame); }

void freeStrandedFrames() {
  // A destructor run by one frame's end may strand another.
  while (!stranded.empty()) {
    const auto frame = stranded.back();
    stranded.pop_back();
    frame.destroy();
  }
}

}  // namespace tamberlo
