#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "services/print/escpos/printer_socket.hpp"

namespace tamberlo::testing {

// Printers that take the connection attempt and never answer it while the
// test looks. When the test ends, every attempt still open fails as the
// system's connect time-out would: the waiting probe holds its socket, and
// an attempt answered never would keep both alive past the test.
class UnansweredPrinterSockets {
 public:
  UnansweredPrinterSockets() = default;
  UnansweredPrinterSockets(const UnansweredPrinterSockets&) = delete;
  UnansweredPrinterSockets& operator=(const UnansweredPrinterSockets&) = delete;
  ~UnansweredPrinterSockets() {
    for (const Promise<void>& attempt : *attempts_) attempt.setError(PrinterSocketError("Connection timed out"));
  }

  PrinterSocketFactory factory() const {
    return [attempts = attempts_] { return std::make_unique<Socket>(attempts); };
  }

 private:
  using Attempts = std::vector<Promise<void>>;

  class Socket : public PrinterSocket {
   public:
    explicit Socket(std::shared_ptr<Attempts> attempts) : attempts_(std::move(attempts)) {}
    Future<void> connect(const std::string&, int) override { return attempts_->emplace_back().future(); }
    Future<void> writeAndFlush(std::vector<std::uint8_t>) override { return Future<void>::done(); }
    Future<void> close() override { return Future<void>::done(); }
    void destroy() override {}

   private:
    std::shared_ptr<Attempts> attempts_;
  };

  std::shared_ptr<Attempts> attempts_ = std::make_shared<Attempts>();
};

}  // namespace tamberlo::testing
