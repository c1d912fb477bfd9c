/*
 * Gathers a shop's records other than sales and turns them into typed lists for reports. Documents
 * come from the server, or for the demo shop from preferences on the device, and both sources end
 * up in the same map of JSON by collection. That map is filtered and parsed in one place, on a
 * worker when it holds many rows. The demo shop's members take a separate path: they are copied
 * from the member store after parsing, once the store has been hydrated.
 */
#include "services/reports/report_supplement.hpp"

#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/cloud/cloud_path.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

using SupplementJson = nlohmann::ordered_json;
using SupplementDocuments = std::unordered_map<std::string, SupplementJson>;

constexpr const char* kSupplementCloudNotReady = "คลาวด์ยังไม่พร้อม";
// More rows than this are read on a worker thread.
constexpr size_t kSupplementRowsOnLoop = 500;

// The list fields of the supplement kept on the device under list keys;
// the demo shop's members and their histories are the member store's.
struct SupplementDeviceList {
  std::string_view collection;
  std::string_view field;
  std::string_view key;
};
constexpr SupplementDeviceList kSupplementDeviceLists[] = {
    {"shopExpenses", "expenses", pref_keys::kExpenses},
    {"shopShifts", "shifts", pref_keys::kCashShifts},
    {"shopStockWithdraw", "withdrawals", pref_keys::kStockWithdraw},
    {"shopAfterSales", "cases", pref_keys::kAfterSales},
};

bool asked(const std::vector<std::string>& collections, std::string_view collection) {
  return std::find(collections.begin(), collections.end(), collection) != collections.end();
}

// Completes with every read's document in order, or with the first failure.
Future<std::vector<SupplementJson>> allSupplementReads(std::vector<Future<SupplementJson>> reads) {
  Promise<std::vector<SupplementJson>> all;
  // With no reads no callback would ever run, so the empty answer has to be set here.
  if (reads.empty()) {
    all.setValue({});
    return all.future();
  }
  struct Gathered {
    std::vector<SupplementJson> documents;
    size_t left = 0;
  };
  // The slots are sized up front, so each read stores its document at its own index whatever order
  // the answers arrive in.
  auto gathered = std::make_shared<Gathered>(Gathered{std::vector<SupplementJson>(reads.size()), reads.size()});
  for (size_t i = 0; i < reads.size(); ++i) {
    reads[i].onComplete([all, gathered, i](const Future<SupplementJson>& read) {
      // A failed read returns before the countdown, so left cannot reach zero and no value can
      // follow the failure.
      if (read.hasError()) {
        all.setException(read.exception());
        return;
      }
      gathered->documents[i] = read.get();
      if (--gathered->left == 0) all.setValue(std::move(gathered->documents));
    });
  }
  return all.future();
}

Future<SupplementJson> readSupplementDocument(const ReportSupplementSources& sources, const std::string& collection,
                                              const std::string& shopCode) {
  const DocumentPath path = CollectionPath(collection).doc(shopCode);
  Future<SupplementJson> read =
      sources.cloud.documents.get(path, ReadSource::Server).then([](const DocumentSnapshot& s) {
        // A shop without a document in this collection reads as an empty object, which later gives
        // empty lists instead of an error.
        return s.exists ? cloudMapToJson(s.data) : SupplementJson::object();
      });
  // The limit is set on each read separately, and the label names the collection that was late.
  return withTimeout(sources.scheduler, std::move(read), ReportSupplement::kReadTimeout,
                     "report " + collection + " read");
}

SupplementJson deviceSupplementDocument(const Preferences& preferences, std::string_view collection) {
  SupplementJson document = SupplementJson::object();
  for (const SupplementDeviceList& list : kSupplementDeviceLists) {
    if (list.collection != collection) continue;
    const std::optional<std::string> text = preferences.getString(list.key);
    // A list never stored on the device leaves its field out, and supplementRows reads a missing
    // field as no rows.
    if (!text) continue;
    try {
      document[std::string(list.field)] = SupplementJson::parse(*text);
    } catch (const nlohmann::json::parse_error&) {
      // The parse error is replaced by one that names the preference key, so the message tells
      // which stored list is unreadable.
      throw FormatError("รายการในเครื่องอ่านไม่ได้: " + std::string(list.key));
    }
  }
  return document;
}

// Counts the elements of every top-level array, before any filtering, as a cheap measure of how
// much work parsing will be.
size_t supplementRowCount(const SupplementDocuments& documents) {
  size_t rows = 0;
  for (const auto& [collection, document] : documents) {
    for (const auto& [field, value] : document.items()) {
      if (value.is_array()) rows += value.size();
    }
  }
  return rows;
}

// The rows of one list field that belong to the shop, read by `read`.
template <class T, class Read>
ReportRecords<T> supplementRows(const SupplementDocuments& documents, std::string_view collection,
                                std::string_view field, const std::string& shopCode, Read read) {
  auto rows = std::make_shared<std::vector<T>>();
  const auto found = documents.find(std::string(collection));
  // A collection that was not read gives an empty list, never a null one, so readers need no null
  // check.
  if (found == documents.end()) return rows;
  const SupplementJson& document = found->second;
  std::unordered_set<std::string> skipped;
  // Ids listed in the document's own deletedMemberIds are left out below, even when the row itself
  // carries no deleted mark. Entries that are not strings are ignored.
  if (const auto ids = document.find("deletedMemberIds"); ids != document.end() && ids->is_array()) {
    for (const SupplementJson& id : *ids) {
      if (id.is_string()) skipped.insert(id.get<std::string>());
    }
  }
  const auto list = document.find(std::string(field));
  if (list == document.end() || !list->is_array()) return rows;
  for (const SupplementJson& element : *list) {
    if (!element.is_object()) continue;
    // Only the JSON value true marks a row as deleted; a number or a string in that field does
    // not.
    if (const auto deleted = element.find("deleted"); deleted != element.end() && *deleted == true) continue;
    if (const auto id = element.find("id");
        id != element.end() && id->is_string() && skipped.contains(id->get<std::string>())) {
      continue;
    }
    const auto store = element.find("storeId");
    // A row without a text storeId is dropped just like one of another shop.
    if (store == element.end() || !store->is_string() || store->get<std::string>() != shopCode) continue;
    // Reading comes after all the filters, so a deleted or foreign row is never parsed and cannot
    // fail the load.
    rows->push_back(read(element));
  }
  return rows;
}

ReportSupplement parseSupplement(const SupplementDocuments& documents, const std::string& shopCode,
                                 const Clock& clock) {
  // Adapts readers that also take the clock to the one-argument form supplementRows calls.
  // Member::fromJson needs no clock and is passed as it is. The clock is held by reference, which
  // is enough because the adapters are used only within this call.
  const auto withClock = [&clock](auto reader) {
    return [&clock, reader](const SupplementJson& element) { return reader(element, clock); };
  };
  ReportSupplement supplement;
  supplement.members = supplementRows<Member>(documents, "shopMembers", "members", shopCode, Member::fromJson);
  supplement.pointsHistory = supplementRows<MemberPointsEvent>(documents, "shopMembers", "pointsHistory", shopCode,
                                                               withClock(MemberPointsEvent::fromJson));
  supplement.creditHistory = supplementRows<MemberCreditEvent>(documents, "shopMembers", "creditHistory", shopCode,
                                                               withClock(MemberCreditEvent::fromJson));
  supplement.expenses =
      supplementRows<ShopExpense>(documents, "shopExpenses", "expenses", shopCode, withClock(ShopExpense::fromJson));
  supplement.shifts =
      supplementRows<CashShift>(documents, "shopShifts", "shifts", shopCode, withClock(CashShift::fromJson));
  supplement.withdrawals = supplementRows<StockWithdraw>(documents, "shopStockWithdraw", "withdrawals", shopCode,
                                                         withClock(StockWithdraw::fromJson));
  supplement.cases = supplementRows<AfterSalesTicket>(documents, "shopAfterSales", "cases", shopCode,
                                                      withClock(AfterSalesTicket::fromJson));
  return supplement;
}

// The events of one shop from a member store history, newest first.
template <class Event>
ReportRecords<Event> demoHistory(const MemberStore::History<Event>& history, const std::string& shopCode) {
  auto events = std::make_shared<std::vector<Event>>();
  for (const auto& event : history) {
    // Events are copied out of the store in the order it holds them, so the supplement does not
    // share its rows.
    if (event->storeId == shopCode) events->push_back(*event);
  }
  return events;
}

// The demo shop's members and histories, from the member store's rows.
void addDemoMembers(ReportSupplement& supplement, const MemberStore& store, const std::string& shopCode) {
  auto members = std::make_shared<std::vector<Member>>();
  for (Member& member : store.heldFor(shopCode)) {
    if (member.storeId == shopCode) members->push_back(std::move(member));
  }
  supplement.members = std::move(members);
  supplement.pointsHistory = demoHistory(store.history(), shopCode);
  supplement.creditHistory = demoHistory(store.creditHistory(), shopCode);
}

}  // namespace

Future<ReportSupplement> ReportSupplement::load(const ReportSupplementSources& given, std::string shopCode,
                                                std::vector<std::string> collections) {
  // Copied because the coroutine may resume after the caller's argument is gone. The struct itself
  // holds references, so the cloud, preferences, member store and scheduler must still outlive the
  // load.
  const ReportSupplementSources sources = given;
  const std::string shop = std::move(shopCode);
  const std::vector<std::string> wanted = std::move(collections);
  // Asked before the checks below, so a device-only shop gets its empty answer even without a
  // cloud client.
  if (co_await sources.cloud.scope.isDeviceOnly(shop)) co_return ReportSupplement{};
  const bool demo = DemoShop::isDemo(shop);
  // Asking for nothing succeeds even where the next check would fail.
  if (wanted.empty()) co_return ReportSupplement{};
  // The demo shop is exempt from the cloud client check because its records come from this device.
  if (shop.empty() || (!demo && !sources.cloud.appExists())) throw StateError(kSupplementCloudNotReady);
  SupplementDocuments documents;
  if (demo) {
    for (const std::string& collection : wanted) {
      // Members are skipped here because addDemoMembers fills them in at the end.
      if (collection != "shopMembers")
        documents[collection] = deviceSupplementDocument(sources.preferences, collection);
    }
  } else {
    // Must complete before the first read is started.
    co_await sources.cloud.ensureAppCheckReady();
    std::vector<std::string> read;
    std::vector<Future<SupplementJson>> reads;
    // Walking the fixed list instead of the request means a collection asked for twice is read
    // once, and a name not in the list is ignored.
    for (const std::string_view collection : kReportSupplementCollections) {
      if (!asked(wanted, collection)) continue;
      read.emplace_back(collection);
      // Nothing is awaited inside this loop, so the reads overlap and their time limits run side
      // by side instead of adding up.
      reads.push_back(readSupplementDocument(sources, read.back(), shop));
    }
    std::vector<SupplementJson> answered = co_await allSupplementReads(std::move(reads));
    // Names and answers pair up by index because allSupplementReads keeps the order of the reads.
    for (size_t i = 0; i < read.size(); ++i) documents[read[i]] = std::move(answered[i]);
  }
  // Counted before the documents are moved into the shared pointer below.
  const bool large = supplementRowCount(documents) > kSupplementRowsOnLoop;
  const Clock* clock = &sources.cloud.clock;
  // The lambda owns its share of the documents and a copy of the shop code, so it depends on no
  // local of this coroutine. Only the clock is reached through a pointer, and it belongs to the
  // caller.
  auto shared = std::make_shared<const SupplementDocuments>(std::move(documents));
  const std::shared_ptr<ReportSupplement> parsed = co_await offLoopWhen(
      large, sources.scheduler, [shared, shop, clock] { return parseSupplement(*shared, shop, *clock); });
  ReportSupplement supplement = *parsed;
  // Parsing left the demo shop's member lists empty, as no shopMembers document was collected for
  // it; they are replaced here. Hydration is awaited first so the store has its rows when they are
  // copied.
  if (demo && asked(wanted, "shopMembers")) {
    co_await sources.members.hydrate();
    addDemoMembers(supplement, sources.members, shop);
  }
  co_return supplement;
}

}  // namespace tamberlo
