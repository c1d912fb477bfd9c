#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/sale_completion_composition.hpp"
#include "app/till_screen_sources.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_device.hpp"
#include "bench/support/bench_sale.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/paced_turns.hpp"
#include "core/pref_keys.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_cart_coupons.hpp"
#include "features/till/pay/pay_sheet_opener.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/payments/edc_charge_service.hpp"
#include "services/payments/edc_settings_store.hpp"
#include "services/payments/edc_terminal_registry.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "services/sync/sale_key.hpp"
#include "services/sync/sale_row_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr int kBytesHistory = 100000;
// Products sold, each sold once before the measured sales.
constexpr int kBytesProducts = 5;
// Sales measured: about half of them split a leaf of the key index, so a
// handful gives a mean that swings by a page or two from run to run.
constexpr int kBytesSales = 15;

// A sale id as the program makes them, a random UUID, the same every run:
// the keys of new sales then fall among those of the history as they do on
// a till, not all beside one another.
std::string historySaleId(std::mt19937_64& random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (const int group : {8, 4, 4, 4, 12}) {
    if (!id.empty()) id += '-';
    for (int i = 0; i < group; ++i) id += kHex[random() % 16];
  }
  return id;
}

// A year of sales at a busy shop, already in rows before the program starts.
void storeYearOfSales(const fs::path& file) {
  MemoryLogger logger;
  SqlitePreferences preferences(file.string(), logger, std::chrono::seconds(5), pref_keys::storeHeldRowPrefixes());
  std::vector<std::pair<std::string, std::string>> batch;
  std::mt19937_64 random(20260305);
  for (int i = 0; i < kBytesHistory; ++i) {
    const Sale sale = bench::benchSale(historySaleId(random), "2603010" + std::to_string(100000 + i));
    batch.emplace_back(
        SaleRowStore::keyFor(SaleKey::of(sale)),
        sale.copyWith({.cloudSynced = true, .stockApplied = true, .receiptPrinted = true}).toJson().dump());
    if (batch.size() == 2000 || i + 1 == kBytesHistory) {
      preferences.setStrings(batch);
      batch.clear();
    }
  }
}

// A side connection to the same file: empties its write-ahead log before a
// sale and lists the rows a sale changed, by the change clock the store
// stamps every write with.
class WalProbe {
 public:
  explicit WalProbe(const fs::path& file) : wal_(file.string() + "-wal") {
    sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~WalProbe() { sqlite3_close(db_); }

  // False while a reader keeps the log from being emptied.
  bool restart() {
    const int done = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    stampBefore_ = clock();
    return done == SQLITE_OK && walBytes() == 0;
  }
  double walBytes() const {
    std::error_code error;
    const auto size = fs::file_size(wal_, error);
    return error ? 0.0 : static_cast<double>(size);
  }
  // The pages each commit in the log wrote, one text per commit ("3 5 9"):
  // a frame is a 24-byte header (page number, then the file's size in pages
  // on the commit's last frame) and the page.
  std::vector<std::string> commitsInLog() const {
    std::vector<std::string> commits;
    std::string pages;
    for (const LoggedFrame& frame : framesInLog()) {
      pages += (pages.empty() ? "" : " ") + std::to_string(frame.page);
      if (frame.endsCommit) commits.push_back(std::exchange(pages, std::string()));
    }
    return commits;
  }
  // "key (page N)" of every row written since restart(): the table leaf
  // page, as last logged, whose cells hold the row's id. A row's first
  // bytes are on that page, the rest of a long one on overflow pages.
  std::vector<std::string> rowPages() const {
    std::map<uint32_t, std::vector<unsigned char>> leaves;
    for (LoggedFrame& frame : framesInLog()) leaves[frame.page] = std::move(frame.bytes);
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT seq, key FROM preferences WHERE stamp > ?1 ORDER BY stamp", -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, stampBefore_);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const int64_t id = sqlite3_column_int64(stmt, 0);
      std::string where = "not in a logged leaf";
      for (const auto& [page, bytes] : leaves) {
        if (leafHolds(bytes, page == 1 ? 100 : 0, id)) where = "page " + std::to_string(page);
      }
      rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))) + " (" + where + ")");
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  // What each page of a commit belongs to, by the file as it is now: the
  // b-tree and the page's kind, "header" for page 1 (it holds the file's
  // size in pages and the free list's head), "free" for a page no b-tree
  // holds (the free list).
  std::string pageOwners(const std::string& pages) const {
    std::map<uint32_t, std::string> owners;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT pageno, name, pagetype FROM dbstat", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      owners[static_cast<uint32_t>(sqlite3_column_int64(stmt, 0))] =
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))) + " " +
          reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    }
    sqlite3_finalize(stmt);
    std::string described;
    std::istringstream numbers(pages);
    for (uint32_t page = 0; numbers >> page;) {
      const auto owner = owners.find(page);
      const std::string what = page == 1 ? "header" : owner == owners.end() ? "free" : owner->second;
      described += (described.empty() ? "" : ", ") + std::to_string(page) + " " + what;
    }
    return described;
  }
  // "key (bytes)" of every row written since restart().
  std::vector<std::string> rowsWritten() const {
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT key, length(value) FROM preferences WHERE stamp > ?1 ORDER BY stamp", -1, &stmt,
                       nullptr);
    sqlite3_bind_int64(stmt, 1, stampBefore_);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + " (" +
                     std::to_string(sqlite3_column_int64(stmt, 1)) + " B)");
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  struct LoggedFrame {
    uint32_t page = 0;
    bool endsCommit = false;
    std::vector<unsigned char> bytes;
  };
  // The log's frames in order: a 24-byte header (page number, then the
  // file's size in pages on a commit's last frame) and the page.
  std::vector<LoggedFrame> framesInLog() const {
    std::vector<LoggedFrame> frames;
    std::FILE* log = std::fopen(wal_.c_str(), "rb");
    if (log == nullptr) return frames;
    unsigned char header[32];
    if (std::fread(header, 1, sizeof header, log) == sizeof header) {
      const uint32_t pageSize = bigEndian(header + 8);
      std::vector<unsigned char> frame(24 + pageSize);
      while (std::fread(frame.data(), 1, frame.size(), log) == frame.size()) {
        frames.push_back({bigEndian(frame.data()), bigEndian(frame.data() + 4) != 0,
                          std::vector<unsigned char>(frame.begin() + 24, frame.end())});
      }
    }
    std::fclose(log);
    return frames;
  }
  static uint64_t varint(const unsigned char*& at) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
      const unsigned char byte = *at++;
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) return value;
    }
    return (value << 8) | *at++;
  }
  // Whether a table leaf page (type 13) has a cell of row `id`: each cell
  // is its payload's length and its row id, as varints.
  static bool leafHolds(const std::vector<unsigned char>& page, size_t header, int64_t id) {
    if (page.size() < header + 8 || page[header] != 13) return false;
    const size_t cells = (size_t{page[header + 3]} << 8) | page[header + 4];
    for (size_t cell = 0; cell < cells && header + 8 + 2 * cell + 1 < page.size(); ++cell) {
      const size_t offset = (size_t{page[header + 8 + 2 * cell]} << 8) | page[header + 9 + 2 * cell];
      if (offset + 18 > page.size()) continue;
      const unsigned char* at = page.data() + offset;
      varint(at);
      if (static_cast<int64_t>(varint(at)) == id) return true;
    }
    return false;
  }
  static uint32_t bigEndian(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
  }
  int64_t clock() const {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT max(coalesce((SELECT max(stamp) FROM preferences), 0), value) FROM preference_clock", -1,
                       &stmt, nullptr);
    const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return value;
  }

  std::string wal_;
  sqlite3* db_ = nullptr;
  int64_t stampBefore_ = 0;
};

// The program's sale road on one till over the preferences file: the hub
// with the composed sale services on an embedded cloud, a catalogue of 200
// products, and a year of sales on the device.
struct SaleBytesWorld : bench::BenchDeviceFolder {
  SaleBytesWorld()
      : BenchDeviceFolder("sale-bytes"),
        file(folder / "preferences.sqlite"),
        stored((storeYearOfSales(file), 0)),
        preferences(file.string(), logger, std::chrono::seconds(5), pref_keys::storeHeldRowPrefixes()),
        hub(preferences, device.fence, loop, clock, logger),
        coupons(preferences, cloud.storeCloud),
        beamBolt(cloud.client.kit(), device.scope, preferences, device.fence, loop),
        stations(preferences, cloud.services),
        composition({.cloud = cloud.services,
                     .beamBolt = beamBolt,
                     .stations = stations,
                     .coupons = coupons,
                     .hub = hub,
                     .preferences = preferences}) {
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    hub.useReceiptCoupons(TillCartCoupons::of(coupons));
    hub.useSaleServices(composition.services());
    hub.sessionProvider.set(StoreSession{.storeId = bench::kShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    const std::vector<Product> products = bench::catalogue();
    hub.catalog.catalogIndexProvider().replaceAll(products);
    hub.stockLedgerProvider().hydrateFrom(products);
    const Future<void> hydrated = hub.saleQueueProvider().hydrate(bench::kShop);
    bench::turnPacedUntil(
        loop, [&] { return hydrated.isDone(); }, std::chrono::seconds(120));
    // What the program's start does once signed in, before a sale: it claims
    // the till's number for the shop (and makes the device's id) and opens
    // the shop's promotions, which stores their list.
    const Future<int> claimed = stations.ensureForStore(bench::kShop);
    hub.promotionStoreProvider();
    bench::turnPacedUntil(
        loop, [&] { return claimed.isDone(); }, std::chrono::seconds(30));
  }

  // One one-line cash sale through every stage after it, the sale history
  // written out and the debounced writes of the stores done.
  bool sellOne(int n) {
    TillController& till = hub.tillCartProvider();
    till.scanOrAdd(std::to_string(8850000000000LL + n % bench::kLines));
    till.setPaymentOpen(true);
    const Future<Sale> sale =
        till.completeSale({PaymentSplit{.method = PaymentMethod::cash, .amount = 1000}}, std::nullopt, 0);
    if (!turnUntil([&] { return sale.isDone(); }) || sale.hasError()) return false;
    return settle(sale.get().id);
  }

  // Until the sale is uploaded and its stock taken, the history written out
  // and the stores' debounced writes done.
  bool settle(const std::string& id) {
    MemorySaleQueue& queue = hub.saleQueueProvider();
    const bool settled = turnUntil([&] {
      const SaleRow row = queue.get(id, bench::kShop);
      return row && row->stockApplied && row->cloudSynced;
    });
    const Future<void> flushed = queue.flushPersist();
    turnUntil([&] { return flushed.isDone(); });
    const auto quiet = loop.now() + std::chrono::seconds(3);
    turnUntil([&] { return loop.now() >= quiet; });
    return settled;
  }

  // The loop turned at the pace of real time, Qt's events between turns.
  bool turnUntil(const std::function<bool()>& done) {
    return bench::turnPacedUntil(
        loop,
        [&] {
          QCoreApplication::processEvents();
          return done();
        },
        std::chrono::seconds(30));
  }

  ManualScheduler loop;
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  const fs::path file;
  int stored;
  SqlitePreferences preferences;
  bench::BenchDeviceFence device{folder, loop};
  bench::BenchCloud cloud{loop, clock, logger, device.scope, device.fence};
  ShopServicesComposition hub;
  ReceiptCouponStore coupons;
  BeamBoltApi beamBolt;
  TillStationStore stations;
  SaleCompletionComposition composition;
};

// Made first: the till page's widgets need the application.
struct PageApplication {
  PageApplication() { bench::benchApplication(); }
};

// The same device with the till page in a window: each sale goes as the
// cashier's taps send it, the scan into the search row, the pay button, the
// exact-amount key and "ยืนยัน".
struct TillPageSaleWorld : PageApplication, SaleBytesWorld {
  TillPageSaleWorld()
      : paymentQrs(preferences, device.fence, logger),
        merchantQrs(preferences, device.fence, paymentQrs),
        edcSettings({.preferences = preferences,
                     .fence = device.fence,
                     .cloud = cloud.client.kit(),
                     .cloudApp = cloud.app,
                     .retry = cloud.retry,
                     .clock = clock,
                     .logger = logger}),
        charges(edcSettings, terminals, [] {}),
        keys(std::make_unique<TillKeyFilter>()),
        window(std::make_unique<QWidget>()) {
    hub.catalog.catalogReadyProvider.set(true);
    metrics.set(WindowMetrics{.size = QSizeF(1280, 800)});
    metrics.provideFor(window.get());
    auto* notices = new PosNoticeHost(loop, window.get());
    navigator = new PosNavigator(loop);
    notices->setChild(navigator);
    window->setFixedSize(1280, 800);
    notices->setGeometry(0, 0, 1280, 800);
    window->show();
    TillPageOpeners openers;
    openers.paySheet = [this](QWidget* context) { return openPaySheet(context, paySheetServices()); };
    page = new TillPage({.shared = hub,
                         .stores = tillPageStores(hub, preferences, loop),
                         .shelf = shelf,
                         .menus = menus,
                         .assets = assets,
                         .scheduler = loop,
                         .fence = device.fence,
                         .logger = logger,
                         .keys = *keys,
                         .openers = std::move(openers),
                         .onOnlineOrWake = {},
                         .centralImages = {},
                         .scanInventoryAlerts = {},
                         .go = [](const std::string&) {},
                         .push = [](const std::string&) {},
                         .header = {.stores = tillSyncStores(hub), .devices = tillDeviceProbes(hub)}});
    navigator->push(page);
    turnUntil([] { return false; }, std::chrono::seconds(1));
    for (const auto& [key, sale] : hub.saleQueueProvider().rows()) known.insert(sale->id);
  }
  ~TillPageSaleWorld() { window.reset(); }

  PaySheetServices paySheetServices() {
    return {.shared = hub,
            .cart = hub.tillCartProvider(),
            .customerDisplay = hub.customerDisplayBridgeProvider(),
            .sound = hub.posSoundServiceProvider(),
            .speech = hub.thaiSpeechProvider(),
            .isShopOwner = hub.isShopOwnerProvider(),
            .logger = hub.logger(),
            .scheduler = loop,
            .paymentQrs = paymentQrs,
            .merchantQrs = merchantQrs,
            .edcCharges = charges,
            .edcTerminals = terminals,
            .beamBolt = beamBolt,
            .keys = *keys};
  }

  bool sellOne(int n) {
    const QString barcode = QString::number(8850000000000LL + n % bench::kLines);
    bench::typeInto(page->searchField(), barcode);
    if (!turnUntil([&] { return hub.tillCartProvider().state().lines.size() == 1; })) return stuck("the scan");
    if (!tap("pay_button")) return stuck("the pay button");
    if (!tap("pay_key_exact")) return stuck("the exact-amount key");
    if (!tap("confirm_pay_button")) return stuck("the confirm bar");
    std::string id;
    const bool stored = turnUntil([&] {
      for (const auto& [key, sale] : hub.saleQueueProvider().rows()) {
        if (!known.contains(sale->id)) id = sale->id;
      }
      return !id.empty();
    });
    if (!stored) return stuck("the sale's storing");
    known.insert(id);
    const bool settled = settle(id);
    // The sheet closes by itself after its thank-you; the next sale starts on the till.
    turnUntil([&] { return navigator->depth() == 1; });
    while (navigator->depth() > 1) navigator->pop();
    return settled;
  }

  bool stuck(const char* step) const {
    std::fprintf(stderr, "the till page's sale stopped at %s (%d pages open, %d such keys)\n", step, navigator->depth(),
                 int(window->findChildren<QAbstractButton*>("pay_key_exact").size()));
    return false;
  }
  QAbstractButton* button(const char* name) const {
    for (QAbstractButton* found : window->findChildren<QAbstractButton*>(name)) {
      if (found->isVisibleTo(window.get()) && found->isEnabled()) return found;
    }
    return nullptr;
  }
  bool tap(const char* name) {
    QAbstractButton* found = nullptr;
    turnUntil([&] { return (found = button(name)) != nullptr; });
    if (!found) return false;
    found->click();
    return true;
  }
  using SaleBytesWorld::turnUntil;
  bool turnUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    return bench::turnPacedUntil(
        loop,
        [&] {
          QCoreApplication::processEvents();
          return done();
        },
        limit);
  }

  DevicePaymentQrStore paymentQrs;
  DeviceMerchantQrStore merchantQrs;
  EdcTerminalRegistry terminals;
  EdcSettingsStore edcSettings;
  EdcChargeService charges;
  AssetBundle assets{QFileInfo(__FILE__).dir().filePath("..")};
  ShelfState shelf{hub.catalog, hub.sessionProvider, logger, bench::noShelfOrderSaves()};
  TillMenuProviders menus{preferences, loop};
  WindowMetricsSource metrics;
  std::unique_ptr<TillKeyFilter> keys;
  std::unique_ptr<QWidget> window;
  PosNavigator* navigator = nullptr;
  TillPage* page = nullptr;
  std::set<std::string> known;
};

// Bytes a one-line sale adds to the preferences file's write-ahead log,
// with a year of sales on the device: the log is emptied before each sale
// and measured once the sale and everything it sets off is written.
template <class World>
void saleBytesWritten(benchmark::State& state) {
  World world;
  // A year in, the products sold have stock rows already: a first sale of
  // each, not measured, makes them, as the year's sales did.
  for (int n = 0; n < kBytesProducts; ++n) {
    if (!world.sellOne(n)) {
      state.SkipWithError("the first sale of a product did not complete");
      return;
    }
  }
  WalProbe probe(world.file);
  std::vector<double> written;
  for (auto _ : state) {
    for (int n = 0; n < kBytesSales; ++n) {
      // The start's own writes settle first; the log is emptied once no
      // reader holds it.
      const auto quiet = world.loop.now() + std::chrono::seconds(5);
      bench::turnPacedUntil(
          world.loop, [&] { return probe.restart() || world.loop.now() >= quiet; }, std::chrono::seconds(30));
      if (probe.walBytes() != 0) {
        state.SkipWithError("the write-ahead log could not be emptied before a sale");
        return;
      }
      if (!world.sellOne(n % kBytesProducts)) {
        state.SkipWithError("the sale did not complete");
        return;
      }
      const double bytes = probe.walBytes();
      std::fprintf(stderr, "sale %d: %.1f KB written to the log\n", n + 1, bytes / 1024.0);
      for (const std::string& pages : probe.commitsInLog())
        std::fprintf(stderr, "  a commit wrote pages %s\n", probe.pageOwners(pages).c_str());
      written.push_back(bytes);
      if (n == 0) {
        for (const std::string& row : probe.rowsWritten())
          std::fprintf(stderr, "row written by a sale: %s\n", row.c_str());
      }
      for (const std::string& row : probe.rowPages()) std::fprintf(stderr, "  row %s\n", row.c_str());
    }
  }
  std::sort(written.begin(), written.end());
  double total = 0;
  for (const double bytes : written) total += bytes;
  state.counters["bytes_per_sale_kb"] = total / double(written.size()) / 1024.0;
  state.counters["median_bytes_kb"] = written[written.size() / 2] / 1024.0;
  state.counters["most_bytes_kb"] = written.back() / 1024.0;
}

// Through the till's controller, as the sale services see it.
void BM_SaleBytesWritten(benchmark::State& state) { saleBytesWritten<SaleBytesWorld>(state); }
BENCHMARK(BM_SaleBytesWritten)->Unit(benchmark::kMillisecond)->Iterations(1);

// Through the till page's own taps, as the window sells.
void BM_SaleBytesWrittenAtTheTillPage(benchmark::State& state) { saleBytesWritten<TillPageSaleWorld>(state); }
BENCHMARK(BM_SaleBytesWrittenAtTheTillPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The most is a sale whose key splits a full leaf of the key index (three
// more pages) or its parent too (about eight): it is shown, and the mean
// carries its share.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleBytesWritten/iterations:1",
                      .label = "one-line sale at 100,000 sales: written to the log, mean",
                      .counter = "bytes_per_sale_kb", .target = 16, .unit = "KB");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleBytesWritten/iterations:1",
                      .label = "one-line sale at 100,000 sales: written to the log, median",
                      .counter = "median_bytes_kb", .target = 16, .unit = "KB");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleBytesWritten/iterations:1",
                      .label = "one-line sale at 100,000 sales: written to the log, most", .counter = "most_bytes_kb",
                      .target = 0, .unit = "KB");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleBytesWrittenAtTheTillPage/iterations:1",
                      .label = "one-line sale at the till page, 100,000 sales: written to the log, mean",
                      .counter = "bytes_per_sale_kb", .target = 12, .unit = "KB");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleBytesWrittenAtTheTillPage/iterations:1",
                      .label = "one-line sale at the till page, 100,000 sales: written to the log, median",
                      .counter = "median_bytes_kb", .target = 12, .unit = "KB");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleBytesWrittenAtTheTillPage/iterations:1",
                      .label = "one-line sale at the till page, 100,000 sales: written to the log, most",
                      .counter = "most_bytes_kb", .target = 0, .unit = "KB");

}  // namespace
}  // namespace tamberlo
