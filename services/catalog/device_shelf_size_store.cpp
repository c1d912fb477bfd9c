/*
 * Keeps the shelf's card size as one integer preference whose key is picked at construction. The
 * stored level is read on a later scheduler turn, while a new level is published at once and then
 * written through a serial chain. A change counter decides between the two: a load that finishes
 * after a change publishes nothing.
 */
#include "services/catalog/device_shelf_size_store.hpp"

#include <algorithm>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {

namespace {

// Stored and requested levels both pass here, so 9 becomes 4 and -1 becomes 0 before being
// published or saved.
int clampLevel(int64_t level) { return int(std::clamp<int64_t>(level, 0, DeviceShelfSizeStore::kLargest)); }

}  // namespace

DeviceShelfSizeStore::DeviceShelfSizeStore(Preferences& preferences, Scheduler& scheduler,
                                           std::optional<std::string> storeId)
    : preferences_(preferences), key_(keyFor(storeId)) {
  Promise<void> loaded;
  ready = loaded.future();
  // Loaded on a later turn, as the stores that read from disk are.
  scheduler.post([this, alive = alive_, loaded] {
    // The flag is shared with the destructor, so a turn that runs after the store is gone touches
    // no member, yet still completes the future.
    if (*alive) load();
    loaded.setValue();
  });
}

std::string DeviceShelfSizeStore::keyFor(const std::optional<std::string>& storeId) {
  if (storeId && DemoShop::isDemo(*storeId)) return std::string(pref_keys::kDeviceShelfSizePrefix) + *storeId;
  return std::string(pref_keys::kDeviceShelfSize);
}

void DeviceShelfSizeStore::load() {
  std::optional<int64_t> stored;
  try {
    stored = preferences_.getInt(key_);
  } catch (...) {
    return;
  }
  // A level set since the load began wins over the stored one.
  if (stored && changes_ == 0) level.set(clampLevel(*stored));
}

Future<void> DeviceShelfSizeStore::setLevel(int next) {
  const int clamped = clampLevel(next);
  ++changes_;
  level.set(clamped);
  return saves_.run<void>([this, clamped]() -> Future<void> {
    if (!preferences_.setInt(key_, clamped)) return Future<void>::failed(StateError("จำขนาดรายการบนเครื่องไม่สำเร็จ"));
    return Future<void>::done();
  });
}

}  // namespace tamberlo
