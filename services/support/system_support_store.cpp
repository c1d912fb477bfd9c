/*
 * Holds one shop's support tickets in memory, mirrors them as one JSON text in the preferences,
 * and matches each with its cloud document. load comes first, since it sets the shop the other
 * operations use. submit saves a ticket on the device before sending it; send, track and the
 * watches then replace the local ticket with the cloud's copy. load and dispose raise generation_,
 * and cloud answers are checked against it before they touch tickets_, so a late answer for an
 * earlier shop is dropped.
 */
#include "services/support/system_support_store.hpp"

#include <algorithm>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/support/support_tickets.hpp"

namespace tamberlo {

namespace {

using nlohmann::ordered_json;

constexpr const char* kHistoryUnreadable = "อ่านประวัติในเครื่องไม่สำเร็จ";
constexpr const char* kTicketInvalid = "ข้อมูลเคสไม่ถูกต้อง";
constexpr const char* kTicketNotSaved = "บันทึกเคสในเครื่องไม่สำเร็จ";
constexpr const char* kTicketNotSent = "เคสเก็บในเครื่องแล้ว แต่ยังส่งไม่สำเร็จ กดส่งซ้ำเมื่อออนไลน์";
constexpr const char* kTrackingKeyInvalid = "รหัสติดตามไม่ถูกต้อง";
constexpr const char* kTicketNotFound = "ไม่พบเคสของร้านนี้";
constexpr const char* kWatchNotSaved = "บันทึกประวัติในเครื่องไม่สำเร็จ";
constexpr const char* kWatchFailed = "เชื่อมต่อไม่ได้ ประวัติอาจยังไม่อัปเดต";

std::string historyKey(const std::string& storeId) { return std::string(pref_keys::kSupportPrefix) + storeId; }

// Counts the bytes that do not continue a UTF-8 character, so limits are in code points. The Thai
// letter ก is E0 B8 81: only E0 is counted, giving 1 and not 3.
size_t supportCodePoints(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Text of blanks alone becomes empty, which then fails a limit whose least is 1.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool within(std::string_view text, size_t least, size_t most) {
  const size_t length = supportCodePoints(text);
  return length >= least && length <= most;
}

bool knownCategory(const std::string& key) {
  const auto& categories = supportCategories();
  return std::any_of(categories.begin(), categories.end(), [&](const SupportCategory& c) { return c.key == key; });
}

// A document as the local history keeps it: top-level times as ISO-8601
// texts of the local date-time.
ordered_json localTicket(const CloudMap& data) {
  ordered_json ticket = ordered_json::object();
  for (const auto& [field, value] : data) {
    ticket[field] = value.type() == CloudValue::Type::Timestamp
                        ? ordered_json(value.asTimestamp().toLocal().toIso8601String())
                        : cloudValueToJson(value);
  }
  // A copy read from the cloud has arrived there, so send skips it from now on.
  ticket["pending"] = false;
  return ticket;
}

}  // namespace

void SystemSupportStore::notify() {
  if (!disposed_) changed_.add();
}

// A second call does nothing, so the destructor may follow an explicit dispose. Raising the
// generation makes operations still waiting on the cloud drop their answers.
void SystemSupportStore::dispose() {
  if (disposed_) return;
  ++generation_;
  watches_.clear();
  disposed_ = true;
  changed_.close();
}

std::vector<ordered_json> SystemSupportStore::items() const {
  std::vector<ordered_json> list;
  for (const auto& [key, ticket] : tickets_) {
    ordered_json item = ticket;
    item["key"] = key;
    list.push_back(std::move(item));
  }
  // A ticket without a text createdAt counts as empty and sorts last; the stable sort leaves equal
  // times in key order.
  auto createdAt = [](const ordered_json& t) {
    const auto it = t.find("createdAt");
    return it != t.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](const ordered_json& a, const ordered_json& b) { return createdAt(a) > createdAt(b); });
  return list;
}

// A tracking key can open any shop's ticket, so the storeId inside the document decides whether it
// belongs here. A document without that field is not owned.
bool SystemSupportStore::ownsTicket(const CloudMap& data) const {
  const auto owner = data.find("storeId");
  return owner != data.end() && owner->second == CloudValue(storeId_);
}

// A throw from either check ends submit or track before a ticket is touched.
Future<void> SystemSupportStore::guards() {
  co_await p_.scope.requireCloud(storeId_);
  DemoShop::requireExternalConnection(storeId_);
}

// Writes the whole map, so a save also stores earlier changes held only in memory. A false answer
// and a refusal by the deletion fence both become the same StateError.
Future<void> SystemSupportStore::saveHistory() {
  ordered_json history = ordered_json::object();
  for (const auto& [key, ticket] : tickets_) history[key] = ticket;
  bool saved = false;
  try {
    saved = co_await deletionGuardedSetString(p_.fence, p_.preferences, historyKey(storeId_), history.dump());
  } catch (const AccountDeletionException&) {
    saved = false;
  }
  if (!saved) throw StateError(kTicketNotSaved);
}

Future<void> SystemSupportStore::load(std::string storeId) {
  const uint64_t generation = ++generation_;
  watches_.clear();
  tickets_.clear();
  storeId_ = std::move(storeId);
  loading_ = true;
  error_.reset();
  notify();
  // Gives way for one loop turn after the loading notice. If another load or dispose ran
  // meanwhile, this one stops and leaves the state to it.
  co_await nextLoopTurn(p_.scheduler);
  if (disposed_ || generation != generation_) co_return;
  const std::string text = p_.preferences.getString(historyKey(storeId_)).value_or("{}");
  try {
    const ordered_json history = ordered_json::parse(text);
    for (auto it = history.begin(); history.is_object() && it != history.end(); ++it) {
      const ordered_json& ticket = it.value();
      // Each entry is judged alone, so a bad one is skipped and the others stay. is_object comes
      // before value, which throws on other types and would end the loop; a missing storeId gives
      // null, which equals no shop.
      if (validSupportKey(it.key()) && ticket.is_object() && ticket.value("storeId", ordered_json()) == storeId_) {
        tickets_[it.key()] = ticket;
      }
    }
  } catch (const ordered_json::exception&) {
    error_ = kHistoryUnreadable;
  }
  // Loading ends before the re-sends, so the stored tickets can be shown while the cloud is still
  // being waited for.
  loading_ = false;
  notify();
  for (const auto& [key, ticket] : tickets_) watch(key);
  co_await retryPending();
}

Future<std::string> SystemSupportStore::submit(SupportTicketInput input) {
  co_await guards();
  const std::string title = trimmed(input.title);
  const std::string detail = trimmed(input.detail);
  // Title and detail are measured after trimming, so a title of three spaces has length 0 and is
  // refused.
  const bool valid = storeId_.size() >= 8 && storeId_.size() <= 40 && within(title, 1, 120) &&
                     within(detail, 1, 4000) && within(input.contact, 0, 160) && within(input.storeName, 0, 200) &&
                     knownCategory(input.category);
  if (!valid) throw InvalidArgumentError(kTicketInvalid);
  const std::string key = newSupportKey(p_.random);
  const std::string now = p_.clock.now().toUtc().toIso8601String();
  // The times are this device's until the cloud copy replaces the ticket, as the create puts the
  // server's times in their place.
  tickets_[key] = ordered_json{{"storeId", storeId_},
                               {"storeName", input.storeName},
                               {"title", title},
                               {"detail", detail},
                               {"category", input.category},
                               {"contact", trimmed(input.contact)},
                               {"platform", input.platform},
                               {"version", buildSettings().versionText()},
                               {"status", "open"},
                               {"adminReply", ""},
                               {"history", ordered_json::array()},
                               {"createdAt", now},
                               {"updatedAt", now},
                               {"pending", true}};
  // The ticket must be stored before it is sent. A failed save takes it out of memory again and
  // ends the call, so nothing reaches the cloud that the device has not kept.
  try {
    co_await saveHistory();
  } catch (...) {
    tickets_.erase(key);
    throw;
  }
  notify();
  watch(key);
  co_await send(key);
  co_return key;
}

// Creates the document, then reads it back from the server; only a copy owned by this shop counts
// as sent. Because the create leaves an existing document alone, repeating a send whose answer was
// lost is harmless and brings back the ticket as it now stands. Failures of these cloud calls
// become error_ and are not thrown.
Future<void> SystemSupportStore::send(std::string key) {
  // retryPending comes here without guards, so demo and device-only shops are turned away here as
  // well.
  if (DemoShop::isDemo(storeId_)) co_return;
  const uint64_t generation = generation_;
  const bool deviceOnly = co_await p_.scope.isDeviceOnly(storeId_);
  if (deviceOnly || generation != generation_) co_return;
  // Looked up after the wait, since a watch event may have replaced the ticket with a sent copy
  // meanwhile.
  auto ticket = tickets_.find(key);
  if (ticket == tickets_.end() || !ticket->second.value("pending", false)) co_return;
  ordered_json record = ticket->second;
  // The flag belongs to the local history and is not part of the cloud record.
  record.erase("pending");
  bool stored = false;
  try {
    co_await withTimeout(p_.scheduler, p_.cloud.create(key, cloudMapFromJson(record)), kCreateLimit, "support ticket");
    const std::optional<CloudMap> readBack =
        co_await withTimeout(p_.scheduler, p_.cloud.read(key), kReadBackLimit, "support ticket read");
    if (disposed_ || generation != generation_) co_return;
    if (readBack && ownsTicket(*readBack)) {
      tickets_[key] = localTicket(*readBack);
      error_.reset();
      co_await saveHistory();
      stored = true;
    }
  } catch (...) {
  }
  if (disposed_ || generation != generation_) co_return;
  // After a timeout or an empty read-back the ticket still has its pending flag, so a later
  // retryPending tries it again.
  if (!stored) error_ = kTicketNotSent;
  notify();
}

// Copies the keys first, because send changes tickets_ and a load may clear it during a wait. A
// key that is gone or already sent is passed over by send. Tickets go one after another.
Future<void> SystemSupportStore::retryPending() {
  std::vector<std::string> keys;
  keys.reserve(tickets_.size());
  for (const auto& [key, ticket] : tickets_) keys.push_back(key);
  for (const std::string& key : keys) co_await send(key);
}

Future<void> SystemSupportStore::track(std::string typed) {
  co_await guards();
  const std::string key = trimmed(typed);
  if (!validSupportKey(key)) throw InvalidArgumentError(kTrackingKeyInvalid);
  const uint64_t generation = generation_;
  // Unlike in send, a timeout or cloud error here goes to the caller, and no ticket has been
  // added.
  const std::optional<CloudMap> data =
      co_await withTimeout(p_.scheduler, p_.cloud.read(key), kTrackLimit, "support ticket track");
  if (disposed_ || generation != generation_) co_return;
  // An absent ticket and one of another shop give the same error.
  if (!data || !ownsTicket(*data)) throw StateError(kTicketNotFound);
  tickets_[key] = localTicket(*data);
  co_await saveHistory();
  watch(key);
  notify();
}

// Keeps one subscription per key, so tracking a ticket again replaces its watch. The callbacks
// hold the generation of the moment they were made and do nothing once it has moved on.
void SystemSupportStore::watch(const std::string& key) {
  if (DemoShop::isDemo(storeId_)) return;
  const uint64_t generation = generation_;
  using TicketEvent = FirestoreSupportCloud::TicketEvent;
  std::function<Subscription(std::function<void(const TicketEvent&)>)> open =
      [cloud = &p_.cloud, key](std::function<void(const TicketEvent&)> deliver) {
        return cloud->watch(key, std::move(deliver));
      };
  auto current = [this, generation] { return !disposed_ && generation == generation_; };
  std::function<void(const TicketEvent&)> onEvent = [this, key, current](const TicketEvent& event) {
    if (!current()) return;
    if (event.isError()) {
      error_ = kWatchFailed;
      notify();
      return;
    }
    // A document that is gone, or names another shop, leaves the local ticket as it was.
    if (!event.value() || !ownsTicket(*event.value())) return;
    tickets_[key] = localTicket(*event.value());
    // The listener cannot wait for the save, so its result arrives later. A failed save only sets
    // the error; the new copy stays in memory.
    saveHistory().onComplete([this, current](const Future<void>& saved) {
      if (!current() || !saved.hasError()) return;
      error_ = kWatchNotSaved;
      notify();
    });
    notify();
  };
  std::function<void(std::exception_ptr)> onError = [this, current](std::exception_ptr) {
    if (!current()) return;
    error_ = kWatchFailed;
    notify();
  };
  watches_[key] = p_.scope.watchCloud<TicketEvent>(storeId_, std::move(open), std::move(onEvent), std::move(onError));
}

}  // namespace tamberlo
