#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/platform_branch.hpp"
#include "domain/models/platform_shop.hpp"
#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// The platform directory of shops and their branches kept on this device.
// Only the directory so far: the central catalogue is not part of it yet.
class PlatformStore {
 public:
  static constexpr const char* kTakenIdPrefix = "รหัสร้านนี้มีอยู่แล้ว: ";

  PlatformStore(Preferences& preferences, const Clock& clock) : preferences_(preferences), clock_(clock) {}
  PlatformStore(const PlatformStore&) = delete;
  PlatformStore& operator=(const PlatformStore&) = delete;

  // Reads the directory once; every later call answers the same task.
  Future<void> hydrate();

  const std::vector<PlatformShop>& shops() const { return shops_; }
  const std::vector<PlatformBranch>& branches() const { return branches_; }

  // A new directory entry with its head-office branch. StateError
  // "รหัสร้านนี้มีอยู่แล้ว: " + id when the id is taken.
  Future<PlatformShop> registerShop(std::string email, std::string shopName, std::string ownerName,
                                    std::string phone, std::string requestedId);
  Future<void> upsertShop(PlatformShop shop);
  // A head office demotes the shop's previous one.
  Future<void> upsertBranch(PlatformBranch branch);

 private:
  void read();
  void writeShops();
  void writeBranches();

  Preferences& preferences_;
  const Clock& clock_;
  std::vector<PlatformShop> shops_;
  std::vector<PlatformBranch> branches_;
  std::optional<Future<void>> hydrated_;
};

}  // namespace tamberlo
