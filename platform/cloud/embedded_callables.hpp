#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// Who called a function: the caller's signed-in user (uid empty when nobody
// is signed in) and the claims of its ID token.
struct CallableCaller {
  std::string uid;
  CloudMap claims;
};

// A callable function's server side. It answers a map or fails; a
// CloudException reaches the caller as it is, any other error as
// "internal".
using CallableHandler = std::function<Future<CloudMap>(const CloudMap& data, const CallableCaller& caller)>;

// The callable functions the embedded cloud serves. None is registered by
// default: on this device a function that only a server can perform fails
// with "unimplemented"; tests register the handlers they need.
class EmbeddedCallables {
 public:
  void add(const std::string& name, CallableHandler handler) { handlers_.insert_or_assign(name, std::move(handler)); }
  void remove(const std::string& name) { handlers_.erase(name); }
  const CallableHandler* find(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, CallableHandler> handlers_;
};

}  // namespace tamberlo
