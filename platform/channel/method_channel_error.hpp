#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tamberlo {

// The error a channel's other side answers a call with: a code and, when it
// gave one, a message.
class MethodChannelError : public std::runtime_error {
 public:
  explicit MethodChannelError(std::string code, std::optional<std::string> message = std::nullopt)
      : std::runtime_error("MethodChannelError(" + code + ", " + message.value_or("null") + ")"),
        code_(std::move(code)),
        message_(std::move(message)) {}
  const std::string& code() const { return code_; }
  const std::optional<std::string>& message() const { return message_; }

 private:
  std::string code_;
  std::optional<std::string> message_;
};

}  // namespace tamberlo
