/*
 * Reports this device's state to the cloud for the signed-in shop. run() checks that a report may
 * start, then reportFor() reads the device's command document, carries it out, counts the queued
 * sales still waiting and writes the health document. The shop is fixed at the start, and
 * stillFor() is asked again after waits, so a sign-out or a hidden component stops the rest.
 */
#include "services/system/device_report.hpp"

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "platform/cloud/cloud_path.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

PendingSaleCounts countPendingSales(const std::vector<SaleRow>& rows, const std::string& shop) {
  const std::string code = normalizePhone(shop);
  PendingSaleCounts counts;
  if (code.empty()) return counts;
  for (const SaleRow& sale : rows) {
    // Most rows carry their code in normal form already.
    if (sale->storeId != code && normalizePhone(sale->storeId) != code) continue;
    if (!sale->cloudSynced) ++counts.sales;
    // A voided bill can still await upload but owes no stock: unsynced and unapplied, it adds 1 to
    // sales and 0 to stock.
    if (!sale->stockApplied && sale->status != SaleStatus::voided) ++counts.stock;
  }
  return counts;
}

Future<void> DeviceReport::run() {
  const std::string shop = s_.signedInShop();
  if (shop.empty() || reporting_ || !s_.shown() || DemoShop::isDemo(shop) || !s_.sales().isHydrated()) co_return;
  // Set before the first wait, so a second run() meanwhile returns at once. The catch below
  // swallows every exception, so the flag is cleared again on failure too.
  reporting_ = true;
  try {
    const bool deviceOnly = co_await s_.scope.isDeviceOnly(shop);
    if (!deviceOnly && stillFor(shop)) co_await reportFor(shop);
  } catch (...) {
  }
  reporting_ = false;
}

bool DeviceReport::stillFor(const std::string& shop) const { return s_.shown() && s_.signedInShop() == shop; }

// The id is made on first use and kept in preferences, so later reports address the same command
// and health documents.
std::string DeviceReport::deviceId() {
  const std::string key(pref_keys::kDiagnosticsDeviceId);
  std::string id = s_.preferences.getString(key).value_or("");
  if (id.empty()) {
    id = newUuidV4();
    s_.preferences.setString(key, id);
  }
  return id;
}

Future<void> DeviceReport::reportFor(std::string shop) {
  const std::string device = deviceId();
  if (!stillFor(shop)) co_return;
  const std::string commandKey = shop + "_" + device;
  const std::string nonceKey = std::string(pref_keys::kImageCacheCommandPrefix) + commandKey;
  co_await s_.scope.requireCloud(shop);
  const DocumentSnapshot command = co_await withTimeout(
      s_.scheduler, s_.documents.get(DocumentPath("deviceCommands/" + commandKey), ReadSource::Server),
      kCommandReadLimit, "deviceCommands");
  // Runs before the health document is built, so lastImageCacheCommand already carries the nonce
  // of a command carried out in this round.
  if (stillFor(shop)) runCommand(command, nonceKey);
  // A long history is copied a slice per loop turn; a queue changed
  // meanwhile skips this round.
  const std::shared_ptr<std::vector<SaleRow>> queued = co_await s_.sales().receiptsInSlices();
  if (!queued || !stillFor(shop)) co_return;
  const PendingSaleCounts pending = countPendingSales(*queued, shop);
  co_await s_.scope.requireCloud(shop);
  if (!stillFor(shop)) co_return;
  CloudMap health{{"storeId", shop},
                  {"deviceId", device},
                  {"platform", kPlatform},
                  {"version", s_.version},
                  {"pendingSales", pending.sales},
                  {"pendingStock", pending.stock},
                  {"reportedAt", CloudValue::serverTimestamp()},
                  {"lastImageCacheCommand", s_.preferences.getString(nonceKey).value_or("")}};
  co_await withTimeout(s_.scheduler, s_.documents.set(DocumentPath("deviceHealth/" + commandKey), std::move(health)),
                       kHealthWriteLimit, "deviceHealth");
}

void DeviceReport::runCommand(const DocumentSnapshot& command, const std::string& nonceKey) {
  const auto operation = command.data.find("operation");
  const auto nonce = command.data.find("nonce");
  if (operation == command.data.end() || operation->second.type() != CloudValue::Type::String ||
      operation->second.asString() != kClearImageCache) {
    return;
  }
  if (nonce == command.data.end() || nonce->second.type() != CloudValue::Type::String) return;
  // The stored nonce makes a command run once: after "a", a command with "b" clears the cache and
  // stores "b", and the next report skips it. An empty nonce matches the default for nothing
  // stored.
  if (nonce->second.asString() == s_.preferences.getString(nonceKey).value_or("")) return;
  s_.clearImageCache();
  // Stored only after the clearing, so a clearing that throws is tried again by the next report.
  s_.preferences.setString(nonceKey, nonce->second.asString());
}

}  // namespace tamberlo
