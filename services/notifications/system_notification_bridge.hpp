#pragma once

#include <string>

#include "platform/async/future.hpp"

namespace tamberlo {

// The host's side of operating-system notifications.
class SystemNotificationBridge {
 public:
  virtual ~SystemNotificationBridge() = default;
  // Never fails: a host that does not answer is ignored.
  virtual Future<void> show(const std::string& id, const std::string& title, const std::string& body) = 0;
  // False when permission was not given or nobody answered.
  virtual Future<bool> requestPermission() = 0;
};

// This desktop host has no native side for notifications: every call ends
// quietly with nothing shown and no permission.
class UnansweredSystemNotificationBridge : public SystemNotificationBridge {
 public:
  Future<void> show(const std::string&, const std::string&, const std::string&) override {
    return Future<void>::done();
  }
  Future<bool> requestPermission() override { return Future<bool>::value(false); }
};

}  // namespace tamberlo
