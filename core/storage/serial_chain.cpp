/*
 * Chains each operation to the future of the one queued before it, kept as the queue's tail.
 */
#include "core/storage/serial_chain.hpp"

namespace tamberlo {

void SerialChain::enqueue(std::function<Future<void>()> start) {
  Queue& queue = *queue_;
  const uint64_t id = ++queue.nextId;
  Promise<void> finished;
  auto begin = [weak = std::weak_ptr<Queue>(queue_), start = std::move(start), finished, id] {
    start().onComplete([weak, finished, id](const Future<void>&) {
      // Only the last queued operation empties the chain.
      if (const std::shared_ptr<Queue> queue = weak.lock(); queue && queue->tailId == id) queue->tail.reset();
      finished.setValue();
    });
  };
  std::optional<Future<void>> previous = std::move(queue.tail);
  // Set before begin() runs: an operation that enqueues another while starting must find itself as
  // the tail, or both would run at once.
  queue.tail = finished.future();
  queue.tailId = id;
  if (previous) {
    previous->onComplete([begin](const Future<void>&) { begin(); });
  } else {
    begin();
  }
}

}  // namespace tamberlo
