/*
 * Keeps a queue of planned outcomes, each with a count of calls left, and nextCall() takes from
 * its front. With the queue empty, a call proceeds after the standing delay.
 */
#include "platform/cloud/embedded_faults.hpp"

namespace tamberlo {

void EmbeddedFaults::plan(int calls, Decision decision) {
  if (calls > 0) planned_.push_back({std::move(decision), calls});
}

void EmbeddedFaults::failNext(int calls, std::string_view code, std::string message) {
  plan(calls, {.kind = Decision::Kind::Fail, .code = std::string(code), .message = std::move(message)});
}

void EmbeddedFaults::hangNext(int calls) { plan(calls, {.kind = Decision::Kind::Hang}); }

void EmbeddedFaults::completeLateNext(int calls, std::chrono::milliseconds lateBy) {
  plan(calls, {.kind = Decision::Kind::Proceed, .delay = lateBy});
}

void EmbeddedFaults::setOffline(bool offline) {
  if (offline_ == offline) return;
  offline_ = offline;
  // Runs after offline_ is set, so a listener that asks offline() sees the new state.
  if (connectivity_) connectivity_(offline_);
}

void EmbeddedFaults::clear() {
  planned_.clear();
  delay_ = std::chrono::milliseconds(0);
  setOffline(false);
}

EmbeddedFaults::Decision EmbeddedFaults::nextCall() {
  if (planned_.empty()) return {.kind = Decision::Kind::Proceed, .delay = delay_};
  Decision decision = planned_.front().decision;
  // The standing delay adds to the planned one: 20 ms and a late call of 500 ms give 520 ms.
  decision.delay += delay_;
  if (--planned_.front().remaining == 0) planned_.pop_front();
  return decision;
}

}  // namespace tamberlo
