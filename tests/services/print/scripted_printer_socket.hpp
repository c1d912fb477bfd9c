#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_scheduler.hpp"
#include "services/print/escpos/printer_socket.hpp"

namespace tamberlo::testing {

// What every socket made by a ScriptedSockets did, in order, on virtual time.
struct SocketLog {
  std::vector<std::string> events;  // "connect host:port", "write 2048 @20", "close", "destroy"
  std::vector<std::uint8_t> received;
  int connects = 0;
  // Calls not answered yet. Held here, not by the socket that their waiting
  // caller owns, so that a world torn down while they hang frees them.
  std::vector<std::shared_ptr<Promise<void>>> unanswered;
};

// A socket whose connect answers at once, fails with a phrase, or never
// answers; writes complete at once unless told to hang.
struct SocketScript {
  std::string connectError;
  bool connectHangs = false;
  bool writeHangs = false;
  // Each write completes this long after it starts.
  std::chrono::milliseconds writeTakes{0};
};

class ScriptedSocket : public PrinterSocket {
 public:
  ScriptedSocket(ManualScheduler& scheduler, SocketLog& log, SocketScript script)
      : scheduler_(scheduler), log_(log), script_(std::move(script)) {}

  Future<void> connect(const std::string& host, int port) override {
    log_.connects++;
    log_.events.push_back("connect " + host + ":" + std::to_string(port));
    if (!script_.connectError.empty()) return Future<void>::failed(PrinterSocketError(script_.connectError));
    if (script_.connectHangs) return hang();
    return Future<void>::done();
  }
  Future<void> writeAndFlush(std::vector<std::uint8_t> bytes) override {
    if (destroyed_) return Future<void>::failed(PrinterSocketError("Socket destroyed"));
    log_.events.push_back("write " + std::to_string(bytes.size()) + " @" + std::to_string(scheduler_.now().count()));
    log_.received.insert(log_.received.end(), bytes.begin(), bytes.end());
    if (script_.writeHangs) return hang();
    if (script_.writeTakes.count() > 0) {
      auto later = hang();
      scheduler_.after(script_.writeTakes, [pending = pending_.lock()] { pending->setValue(); });
      return later;
    }
    return Future<void>::done();
  }
  Future<void> close() override {
    log_.events.push_back("close @" + std::to_string(scheduler_.now().count()));
    return Future<void>::done();
  }
  void destroy() override {
    if (destroyed_) return;
    destroyed_ = true;
    log_.events.push_back("destroy");
    if (const auto pending = pending_.lock()) pending->setError(PrinterSocketError("Socket destroyed"));
  }

 private:
  Future<void> hang() {
    const auto pending = std::make_shared<Promise<void>>();
    log_.unanswered.push_back(pending);
    pending_ = pending;
    return pending->future();
  }

  ManualScheduler& scheduler_;
  SocketLog& log_;
  SocketScript script_;
  std::weak_ptr<Promise<void>> pending_;
  bool destroyed_ = false;
};

inline PrinterSocketFactory scriptedSockets(ManualScheduler& scheduler, SocketLog& log, const SocketScript& script) {
  return [&scheduler, &log, script] { return std::make_unique<ScriptedSocket>(scheduler, log, script); };
}

}  // namespace tamberlo::testing
