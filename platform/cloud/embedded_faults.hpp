#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace tamberlo {

// Faults a test lays on one embedded client, on virtual time. A call is any
// operation that returns a future (reads, writes, queries, commits,
// transactions, sign-in and tokens, functions, App Check); planned faults
// strike the next calls in the order they were planned.
class EmbeddedFaults {
 public:
  // The next `calls` calls fail with `code`; nothing of them reaches the
  // store.
  void failNext(int calls, std::string_view code, std::string message = "injected failure");
  // The next `calls` calls never complete and change nothing.
  void hangNext(int calls);
  // The next `calls` calls complete `lateBy` later than they would: after a
  // caller's time-out, yet their writes land then.
  void completeLateNext(int calls, std::chrono::milliseconds lateBy);
  // Every call takes `delay` (0 by default: the next turn of the loop).
  void setDelay(std::chrono::milliseconds delay) { delay_ = delay; }

  // Offline: server reads, queries, transactions and functions fail with
  // "unavailable"; default reads answer from the client's cache; writes wait
  // in the cache and reach the store when the client is back online.
  void setOffline(bool offline);
  bool offline() const { return offline_; }

  // Drops every planned fault and the delay, and goes back online.
  void clear();

  struct Decision {
    enum class Kind { Proceed, Fail, Hang };
    Kind kind = Kind::Proceed;
    std::chrono::milliseconds delay{0};
    std::string code{};
    std::string message{};
  };
  // What happens to the call being made now.
  Decision nextCall();

  // Told of every change between online and offline (the client's own use).
  void onConnectivityChanged(std::function<void(bool offline)> listener) { connectivity_ = std::move(listener); }

 private:
  struct Planned {
    Decision decision;
    int remaining;
  };
  void plan(int calls, Decision decision);

  std::deque<Planned> planned_;
  std::chrono::milliseconds delay_{0};
  bool offline_ = false;
  std::function<void(bool)> connectivity_;
};

}  // namespace tamberlo
