#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "platform/storage/preferences.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// What a device report reads of the application around it.
struct DeviceReportSources {
  Preferences& preferences;
  CloudDocuments& documents;
  LocalShopCloudScope& scope;
  Scheduler& scheduler;
  // The one sale queue, read only for a signed-in shop.
  std::function<MemorySaleQueue&()> sales;
  // The signed-in shop's code, empty without a session; read again after
  // every wait.
  std::function<std::string()> signedInShop;
  // The component that reports is still shown.
  std::function<bool()> shown;
  // Empties every cached and live image.
  std::function<void()> clearImageCache;
  std::string version;
};

// The queued sales of one shop still waiting for upload and for stock.
struct PendingSaleCounts {
  int64_t sales = 0;
  int64_t stock = 0;
};
// Counts the rows whose normalised shop code is `shop`, as the queue's
// per-shop view holds them.
PendingSaleCounts countPendingSales(const std::vector<SaleRow>& rows, const std::string& shop);

// One report of this device to the operator: carries out a
// "clear_image_cache" command addressed to it and writes its health
// document. Reports never overlap; every failure ends one silently.
class DeviceReport {
 public:
  static constexpr std::chrono::seconds kCommandReadLimit{6};
  static constexpr std::chrono::seconds kHealthWriteLimit{8};
  static constexpr const char* kClearImageCache = "clear_image_cache";
  static constexpr const char* kPlatform = "windows";

  explicit DeviceReport(DeviceReportSources sources) : s_(std::move(sources)) {}

  Future<void> run();
  bool reporting() const { return reporting_; }

 private:
  Future<void> reportFor(std::string shop);
  bool stillFor(const std::string& shop) const;
  std::string deviceId();
  void runCommand(const DocumentSnapshot& command, const std::string& nonceKey);

  DeviceReportSources s_;
  bool reporting_ = false;
};

}  // namespace tamberlo
