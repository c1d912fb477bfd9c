#include "core/storage/serial_chain.hpp"

namespace tamberlo {

void SerialChain::enqueue(std::function<Future<void>()> start) {
  const uint64_t id = ++nextId_;
  Promise<void> finished;
  auto begin = [this, start = std::move(start), finished, id] {
    start().onComplete([this, finished, id](const Future<void>&) {
      // Only the last queued operation empties the chain.
      if (tailId_ == id) tail_.reset();
      finished.setValue();
    });
  };
  std::optional<Future<void>> previous = std::move(tail_);
  tail_ = finished.future();
  tailId_ = id;
  if (previous) {
    previous->onComplete([begin](const Future<void>&) { begin(); });
  } else {
    begin();
  }
}

}  // namespace tamberlo
