#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/future.hpp"

namespace tamberlo {

// A failure of the socket layer; its message is an English phrase such as
// "Connection refused", which the transport rewords for the user.
class PrinterSocketError : public std::runtime_error {
 public:
  explicit PrinterSocketError(const std::string& message) : std::runtime_error(message) {}
};

// One TCP connection to a printer. Futures fail with PrinterSocketError;
// destroy() drops the connection at once and fails what is pending.
class PrinterSocket {
 public:
  virtual ~PrinterSocket() = default;
  // No time-out of its own: the system's connect time-out applies.
  virtual Future<void> connect(const std::string& host, int port) = 0;
  // Completes when the bytes have left (written and flushed).
  virtual Future<void> writeAndFlush(std::vector<std::uint8_t> bytes) = 0;
  virtual Future<void> close() = 0;
  virtual void destroy() = 0;
};

using PrinterSocketFactory = std::function<std::unique_ptr<PrinterSocket>()>;

}  // namespace tamberlo
