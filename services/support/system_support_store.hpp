#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/state/event_stream.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/support/firestore_support_cloud.hpp"

namespace tamberlo {

struct SupportStoreParts {
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  LocalShopCloudScope& scope;
  FirestoreSupportCloud& cloud;
  Scheduler& scheduler;
  const Clock& clock;
  std::function<Bytes(size_t)> random;
};

// A new ticket as the support page's form gives it.
struct SupportTicketInput {
  std::string category;
  std::string contact;
  std::string detail;
  std::string platform;
  std::string storeName;
  std::string title;
};

// A shop's support tickets: kept on the device, sent to the cloud, watched
// there for the staff's answers, and re-sent while unsent. Every operation
// of an earlier shop (or after dispose) loses its effect by the generation.
class SystemSupportStore {
 public:
  static constexpr std::chrono::milliseconds kCreateLimit{12000};
  static constexpr std::chrono::milliseconds kReadBackLimit{8000};
  static constexpr std::chrono::milliseconds kTrackLimit{12000};

  explicit SystemSupportStore(SupportStoreParts parts) : p_(std::move(parts)) {}
  SystemSupportStore(const SystemSupportStore&) = delete;
  SystemSupportStore& operator=(const SystemSupportStore&) = delete;
  ~SystemSupportStore() { dispose(); }

  // The tickets, each with its tracking key under "key", newest first.
  std::vector<nlohmann::ordered_json> items() const;
  bool loading() const { return loading_; }
  const std::optional<std::string>& error() const { return error_; }

  Future<void> load(std::string storeId);
  // The new ticket's tracking key; a failed send leaves it pending.
  Future<std::string> submit(SupportTicketInput input);
  // Adds a ticket of this shop made on another device.
  Future<void> track(std::string key);
  Future<void> retryPending();
  void dispose();

  Subscription listen(std::function<void()> listener) { return changed_.listen(std::move(listener)); }

 private:
  Future<void> guards();
  Future<void> saveHistory();
  Future<void> send(std::string key);
  void watch(const std::string& key);
  bool ownsTicket(const CloudMap& data) const;
  void notify();

  SupportStoreParts p_;
  std::string storeId_;
  std::map<std::string, nlohmann::ordered_json> tickets_;
  std::map<std::string, Subscription> watches_;
  uint64_t generation_ = 0;
  bool loading_ = false;
  bool disposed_ = false;
  std::optional<std::string> error_;
  EventStream<> changed_;
};

}  // namespace tamberlo
