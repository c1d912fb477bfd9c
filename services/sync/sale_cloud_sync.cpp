/*
 * Carries sales between the till and each shop's receipts in the cloud. An upload drops demo and
 * device-only shops, waits for the app check, settles the stock of every sale and only then writes
 * the receipts, in batches or one by one. Reads come in two forms: the newest receipts for the
 * till, and a paged history for reports. Both share one parser but treat unreadable receipts
 * differently: the till's read logs and skips them, a report fails. Paths are built from the
 * normalized store phone, so blank ones must be filtered out first.
 */
#include "services/sync/sale_cloud_sync.hpp"

#include "core/cloud/safe_cloud_diagnostic.hpp"
#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/async/shared_value.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/cloud_sync/bounded_batch_sync.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/sync/load_report_sales_pages.hpp"

namespace tamberlo {

using namespace std::chrono_literals;

namespace {

// For shop 123 the receipts lie at shopSales/123/receipts, and sale 9 is the document 9 below it.
// Writing a sale again therefore reaches the same document instead of adding another.
CollectionPath receiptsCol(const std::string& shop) { return CollectionPath("shopSales/" + shop + "/receipts"); }

DocumentPath receiptDoc(const std::string& shop, const std::string& saleId) { return receiptsCol(shop).doc(saleId); }

// An exception_ptr can only be examined by throwing it again. Errors of other types, such as
// time-outs that are no CloudException, give false.
bool isInvalidArgument(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code() == "invalid-argument";
  } catch (...) {
    return false;
  }
}

// Midnight UTC of the calendar day `days` away from the instant's own date.
std::string midnightUtcText(const DateTime& instant, int days) {
  // Counting in day numbers carries over month and year ends: 1 March with -1 gives the last day
  // of February, leap years included.
  const CivilDate date = civilFromDays(daysFromCivil(instant.year(), instant.month(), instant.day()) + days);
  return DateTime::utc(date.year, date.month, date.day).toIso8601String();
}

// Calling dump() on a string would add quotes and spoil the comparison, so strings are taken as
// they are. A store id saved as the number 812 becomes the text 812.
std::string cloudSaleFieldText(const nlohmann::ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

nlohmann::ordered_json SaleCloudSync::payload(const Sale& sale, const std::string& shop) const {
  nlohmann::ordered_json json = sale.toJson();
  // Receipts are written with merge, so fields erased here keep whatever value the cloud already
  // has. An upload from the till cannot overwrite the recorded returns.
  json.erase("returnedQuantities");
  json.erase("refundDocumentIds");
  json["storeId"] = shop;
  // Stored as synced because a copy read back from the cloud is synced by definition, while the
  // sale being sent still has the flag cleared.
  json["cloudSynced"] = true;
  json["updatedAt"] = services_.clock.now().toLocal().toIso8601String();
  return json;
}

// The demo shop's legacy id has no digits, so it is tested as given too.
Future<bool> SaleCloudSync::refusedShop(const std::string& shopId) {
  const std::string shop = normalizePhone(shopId);
  if (DemoShop::isDemo(shopId) || DemoShop::isDemo(shop)) co_return true;
  co_return co_await services_.scope.isDeviceOnly(shop);
}

// False means that nothing was written, for instance for a refused shop or while the cloud is
// unavailable. Errors from the checks and the stock step are thrown instead.
Future<bool> SaleCloudSync::push(Sale sale) {
  const std::vector<std::string> written = co_await pushManyIds({std::move(sale)});
  co_return !written.empty();
}

// Returns the ids that were written, which may be fewer than were given. Callers must mark only
// those as synced.
Future<std::vector<std::string>> SaleCloudSync::pushManyIds(std::vector<Sale> sales) {
  std::vector<Sale> allowed;
  for (Sale& sale : sales) {
    const bool refused = co_await refusedShop(sale.storeId);
    if (!refused) allowed.push_back(std::move(sale));
  }
  // An unavailable cloud is no error here: the empty list leaves the sales unsynced, to be sent
  // another time.
  if (allowed.empty() || !cloudAvailable()) co_return std::vector<std::string>{};
  co_await services_.appCheck.ensureAppCheckReady();
  std::vector<Sale> eligible;
  for (Sale& sale : allowed) {
    if (!normalizePhone(sale.storeId).empty() && !sale.id.empty()) eligible.push_back(std::move(sale));
  }
  // Every sale's stock is settled before the first receipt goes up.
  for (const Sale& sale : eligible) {
    // The fence is asked before the stock of each sale moves. An error on any sale ends the call
    // before a single receipt is written, though stock already settled for earlier sales stays so.
    co_await services_.fence.assertCloudWritable(normalizePhone(sale.storeId));
    co_await syncManagedSaleStock_(sale);
  }
  co_return co_await writeReceipts(std::move(eligible));
}

Future<std::vector<std::string>> SaleCloudSync::writeReceipts(std::vector<Sale> sales) {
  // A batch gets two attempts of 8 seconds, a single receipt one attempt of 5. The lambdas hold
  // their sales by value, so an attempt does not depend on the caller's list still being there.
  BoundedBatchWriters<Sale> writers{
      .fallback = isInvalidArgument,
      .batch =
          [this](const std::vector<Sale>& chunk) {
            return services_.retry.call([this, chunk] { return commitBatch(chunk); },
                                        {.label = "sale.pushBatch", .maxAttempts = 2, .timeout = 8s});
          },
      .single =
          [this](const Sale& sale) {
            return services_.retry.call(
                [this, sale] { return writeOne(sale); },
                {.label = "sale.push", .maxAttempts = 1, .timeout = 5s, .storeId = normalizePhone(sale.storeId)});
          },
      .idOf = [](const Sale& sale) { return sale.id; },
  };
  return boundedBatchSync<Sale>(services_.scheduler, std::move(sales), std::move(writers));
}

Future<void> SaleCloudSync::commitBatch(std::vector<Sale> chunk) {
  WriteBatch batch = services_.cloud.documents.batch();
  for (const Sale& sale : chunk) {
    const std::string shop = normalizePhone(sale.storeId);
    batch.set(receiptDoc(shop, sale.id), cloudMapFromJson(payload(sale, shop)), SetOptions{.merge = true});
  }
  // Asked again just before the commit, since time has passed since pushManyIds asked. If one shop
  // of the chunk is refused, the whole batch stays unsent.
  for (const Sale& sale : chunk) co_await services_.fence.assertCloudWritable(normalizePhone(sale.storeId));
  co_await batch.commit();
}

// The single-receipt path repeats the fence check and the merge, so a receipt is stored the same
// way whether it goes alone or in a batch.
Future<void> SaleCloudSync::writeOne(Sale sale) {
  const std::string shop = normalizePhone(sale.storeId);
  co_await services_.fence.assertCloudWritable(shop);
  co_await services_.cloud.documents.set(receiptDoc(shop, sale.id), cloudMapFromJson(payload(sale, shop)),
                                         SetOptions{.merge = true});
}

// Uses no member of the object, because a large page is parsed on a worker. Skipped documents are
// collected as texts and logged later by logSkipped.
SaleCloudSync::ParsedReceipts SaleCloudSync::parseReceipts(const QueryDocuments& docs, const std::string& shop) {
  ParsedReceipts parsed;
  parsed.sales.reserve(docs.size());
  for (const DocumentSnapshot& doc : docs) {
    try {
      if (!doc.exists || doc.data.empty()) throw StateError("no data");
      nlohmann::ordered_json json = cloudMapToJson(doc.data);
      // Documents lacking an id or a store take them from their place in the cloud, before the
      // store is compared.
      if (!json.contains("id")) json["id"] = doc.id();
      if (!json.contains("storeId")) json["storeId"] = shop;
      // A receipt of another shop is left out silently.
      if (normalizePhone(cloudSaleFieldText(json["storeId"])) != shop) continue;
      parsed.sales.push_back(Sale::fromJson(json));
    } catch (...) {
      // Caught for each document, so one unreadable receipt does not lose the others.
      parsed.skipped.push_back(doc.id() + ": " + safeCloudDiagnostic(errorText(std::current_exception())));
    }
  }
  return parsed;
}

std::vector<Sale> SaleCloudSync::parseDocs(const QueryDocuments& docs, const std::string& shop) const {
  ParsedReceipts parsed = parseReceipts(docs, shop);
  logSkipped(parsed);
  // A member of a local is not moved automatically on return; without std::move the whole list
  // would be copied.
  return std::move(parsed.sales);
}

void SaleCloudSync::logSkipped(const ParsedReceipts& parsed) const {
  for (const std::string& skipped : parsed.skipped) services_.logger.debug("sale cloud parse skip " + skipped);
}

// An empty list means a refused shop or no readable receipts, while an unavailable cloud throws.
// The caller can thus tell nothing to merge from a failed read.
Future<std::vector<Sale>> SaleCloudSync::pull(std::string shopId) {
  const std::string shop = normalizePhone(shopId);
  const bool refused = co_await refusedShop(shopId);
  if (refused) co_return std::vector<Sale>{};
  if (shop.empty() || !cloudAvailable()) throw StateError("คลาวด์ยังไม่พร้อม");
  co_await services_.appCheck.ensureAppCheckReady();
  const Query newest =
      Query(receiptsCol(shop)).orderBy(FieldPath("createdAt"), SortDirection::Descending).limit(kPullLimit);
  std::exception_ptr failure;
  try {
    CloudDocuments& documents = services_.cloud.documents;
    const QuerySnapshot snapshot =
        co_await services_.retry.call([&documents, newest] { return documents.query(newest, ReadSource::Server); },
                                      {.label = "sale.pull", .maxAttempts = 2, .timeout = 10s, .storeId = shop});
    co_return parseDocs(snapshot.docs, shop);
  } catch (...) {
    // A handler cannot contain co_await, so the error is carried out of it before the scope is
    // asked again.
    failure = std::current_exception();
  }
  // The shop may have become device-only while the read was running. Its failure is then answered
  // with an empty list, as a refusal at the start would be.
  const bool nowDeviceOnly = co_await services_.scope.isDeviceOnly(shop);
  if (nowDeviceOnly) co_return std::vector<Sale>{};
  services_.logger.debug("sale cloud pull failed: " + safeCloudDiagnostic(errorText(failure)));
  std::rethrow_exception(failure);
}

// The checks come with the first page: the pages' sales reach the caller
// without another copy of the whole history on the loop.
Future<std::vector<Sale>> SaleCloudSync::pullAllForReports(std::string shopId, std::optional<DateTime> start,
                                                           std::optional<DateTime> endExclusive) {
  // Pages are read through a callback that loadReportSalesPages calls with the cursor of the page
  // before. The callback keeps its own copies of the ids and the period, since it outlives this
  // call.
  const std::string shop = normalizePhone(shopId);
  return loadReportSalesPages(
      services_.scheduler,
      [this, shopId, shop, start, endExclusive](const std::optional<DocumentSnapshot>& cursor) {
        return readReportPage(shopId, shop, start, endExclusive, cursor);
      },
      shop);
}

Future<ReportSalesPage> SaleCloudSync::readReportPage(std::string shopId, std::string shop,
                                                      std::optional<DateTime> start,
                                                      std::optional<DateTime> endExclusive,
                                                      std::optional<DocumentSnapshot> cursor) {
  // Only the first page has no cursor, so the refusal, availability and app checks run once for
  // each report and not for each page.
  if (!cursor) {
    const bool refused = co_await refusedShop(shopId);
    if (refused)
      co_return ReportSalesPage{
          .sales = Future<std::shared_ptr<std::vector<Sale>>>::value(std::make_shared<std::vector<Sale>>())};
    if (shop.empty() || !cloudAvailable()) throw StateError("คลาวด์ยังไม่พร้อม");
    co_await services_.appCheck.ensureAppCheckReady();
  }
  // The window is widened by a day on each side and compared as text (the
  // stored createdAt has no zone); the exact period is the caller's.
  Query page =
      Query(receiptsCol(shop)).orderBy(FieldPath("createdAt"), SortDirection::Descending).limit(kReportPageSize);
  // For a period from 10 March up to but not including 11 March, the query takes texts from
  // midnight of 9 March up to midnight of 12 March. Receipts outside the period are therefore
  // expected in the result.
  if (start) page = page.where(FieldPath("createdAt"), FilterOp::GreaterThanOrEqual, midnightUtcText(*start, -1));
  if (endExclusive) page = page.where(FieldPath("createdAt"), FilterOp::LessThan, midnightUtcText(*endExclusive, 1));
  if (cursor) page = page.startAfter(*cursor);
  CloudDocuments& documents = services_.cloud.documents;
  // The retry's steps pass a box, not a page of documents each, and the
  // page is taken out of it: a cancelled time-out keeps the retry's answer
  // until its time, which would keep every page of the history. The page
  // is shared with the query's other readers, never copied on the loop.
  using PageBox = std::shared_ptr<const QuerySnapshot>;
  const std::shared_ptr<PageBox> box = co_await services_.retry.call(
      [&documents, page] {
        return sharedWhenDone(documents.query(page, ReadSource::Server)).then([](const PageBox& answer) {
          return std::make_shared<PageBox>(answer);
        });
      },
      {.storeId = shop});
  PageBox snapshot = std::move(*box);
  const size_t count = snapshot->docs.size();
  std::optional<DocumentSnapshot> next;
  // A full page may have more after it, a shorter one cannot. A history of exactly two full pages
  // needs a third read, which comes back empty and ends it. Count and cursor must be taken before
  // the snapshot is moved into the parsing job.
  if (count == static_cast<size_t>(kReportPageSize)) next = snapshot->docs.back();
  // A large page's receipts become sales on a worker, which also frees the
  // decoded documents.
  const Future<std::shared_ptr<ParsedReceipts>> parsing =
      offLoopWhen(count > kParseOnLoopLimit, services_.scheduler, [snapshot = std::move(snapshot), shop]() mutable {
        const std::shared_ptr<const QuerySnapshot> held = std::move(snapshot);
        return parseReceipts(held->docs, shop);
      });
  co_return ReportSalesPage{.sales = parsing.then([this, count](const std::shared_ptr<ParsedReceipts>& parsed) {
                              logSkipped(*parsed);
                              // A report is never built from a partial read.
                              if (parsed->sales.size() < count)
                                throw StateError("มีใบเสร็จอ่านไม่ได้ กรุณาตรวจข้อมูลก่อนสรุปรายงาน");
                              // The returned pointer shows only the sales but shares ownership of
                              // the whole parse result, so the list stays valid without being
                              // copied.
                              return std::shared_ptr<std::vector<Sale>>(parsed, &parsed->sales);
                            }),
                            .cursor = std::move(next)};
}

}  // namespace tamberlo
