#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/storage/serial_chain.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The size of the shelf's product cards, 0 to 4, a setting of this device
// alone: every real shop on it shares one, the demo shop keeps its own. An
// integer preference, outside the account-deletion fence.
class DeviceShelfSizeStore {
 public:
  static constexpr int kLargest = 4;

  DeviceShelfSizeStore(Preferences& preferences, Scheduler& scheduler, std::optional<std::string> storeId);
  ~DeviceShelfSizeStore() { *alive_ = false; }
  DeviceShelfSizeStore(const DeviceShelfSizeStore&) = delete;
  DeviceShelfSizeStore& operator=(const DeviceShelfSizeStore&) = delete;

  static std::string keyFor(const std::optional<std::string>& storeId);

  // 0 until the first load; a level set before it finishes wins over it.
  StateHolder<int> level{0};
  Future<void> ready;

  // Publishes at once; the future is the save, which fails with
  // "จำขนาดรายการบนเครื่องไม่สำเร็จ" when the store does not keep it.
  Future<void> setLevel(int next);

 private:
  void load();

  Preferences& preferences_;
  std::string key_;
  int changes_ = 0;
  SerialChain saves_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
