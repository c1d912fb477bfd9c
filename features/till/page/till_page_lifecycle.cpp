// The till page's life: start-up work, resume, focus and the customer display.
#include <QApplication>

#include "core/demo_shop.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/parts/till_notice.hpp"
#include "services/bridge/customer_display_line.hpp"
#include "services/sync/take_sale_off_stock.hpp"
#include "ui/layout/window_metrics_source.hpp"

namespace tamberlo {
namespace {

std::string failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

void TillPage::afterFirstFrame() {
  restoreScannerFocusIfIdle();
  const auto id = storeId();
  if (!id) return;
  std::weak_ptr<bool> alive = alive_;
  const std::string shop = *id;
  s_.hub.tillSchedulerProvider().scheduleBackground(
      [this, alive, shop]() -> Future<void> {
        if (!alive.lock()) return Future<void>::done();
        return prepareShopBackground(shop);
      },
      std::chrono::milliseconds(800), "till.images_and_alerts");
}

bool TillPage::stillFor(const std::string& storeId) const { return *alive_ && this->storeId() == storeId; }

Future<void> TillPage::prepareShopBackground(std::string storeId) {
  if (DemoShop::isDemo(storeId)) co_return;
  std::weak_ptr<bool> alive = alive_;
  auto wanted = [this, alive, storeId] { return alive.lock() && stillFor(storeId); };
  if (!wanted()) co_return;
  {
    Future<void> categories = s_.shelf.syncCategoryOrder(storeId, wanted);
    Future<void> shelves = s_.shelf.syncShelfOrder(storeId, wanted);
    std::string failure;
    try {
      co_await categories;
    } catch (...) {
      failure = failureText(std::current_exception());
    }
    try {
      co_await shelves;
    } catch (...) {
      if (failure.empty()) failure = failureText(std::current_exception());
    }
    if (!failure.empty()) s_.logger.debug("till owner layout sync: " + failure);
  }
  if (!wanted()) co_return;
  if (s_.centralImages.autoSync) {
    try {
      Future<AutoImageSyncResult> images = s_.centralImages.autoSync(wanted, std::chrono::milliseconds(0), false);
      co_await images;
    } catch (...) {
      s_.logger.debug("till image sync: " + failureText(std::current_exception()));
    }
  }
  if (!wanted()) co_return;
  // A failed scan fails the job, and the scheduler runs it again.
  if (s_.scanInventoryAlerts) {
    Future<void> alerts = s_.scanInventoryAlerts(storeId);
    co_await alerts;
  }
}

void TillPage::onApplicationActive() {
  std::weak_ptr<bool> alive = alive_;
  if (!s_.hub.shopServicesOverlayOpenProvider.value()) {
    s_.scheduler.post([this, alive] {
      if (alive.lock()) restoreScannerFocusIfIdle();
    });
  }
  catchAction("wake", [&] { return onTillWake(); });
}

Future<void> TillPage::onTillWake() {
  const auto id = storeId();
  if (!*alive_) return Future<void>::done();
  MemorySaleQueue& queue = s_.hub.saleQueueProvider();
  std::vector<std::pair<std::string, std::string>> needing;
  if (id) {
    for (const auto& sale : queue.needingStockApplied()) {
      if (sale && sale->storeId == *id) needing.emplace_back(sale->id, sale->storeId);
    }
  }
  if (!needing.empty()) {
    std::weak_ptr<bool> alive = alive_;
    const std::string shop = *id;
    s_.hub.tillSchedulerProvider().scheduleBackground(
        [this, alive, shop, needing]() -> Future<void> {
          bool changed = false;
          for (const auto& [saleId, saleStore] : needing) {
            if (!alive.lock() || storeId() != shop) break;
            MemorySaleQueue& q = s_.hub.saleQueueProvider();
            const SaleRow sale = q.get(saleId, saleStore);
            if (!sale || s_.fence.isKnownFenced(saleStore) || sale->stockApplied) continue;
            StockLedger& ledger = s_.hub.stockLedgerProvider();
            SaleTakenOffStock taken = takeSaleOffStock(q, ledger, s_.hub.stockLevelStoreProvider(), *sale);
            // A failed commit is logged by the queue, whose next persist stores the mark with its levels.
            taken.committed.onError([](std::exception_ptr) {});
            const auto& ids = taken.changed;
            CatalogIndex& index = s_.hub.catalog.catalogIndexProvider();
            for (const auto& productId : ids) {
              if (const Product* product = index.byId(productId)) {
                index.upsert(product->copyWith({.stock = ledger.of(productId)}));
              }
            }
            changed = changed || !ids.empty();
          }
          if (changed && alive.lock()) touchCatalog(s_.hub.catalog);
          return Future<void>::done();
        },
        std::chrono::milliseconds(80), "wake.recover_stock");
  }
  if (s_.onOnlineOrWake) s_.onOnlineOrWake();
  return Future<void>::done();
}

void TillPage::focusForScanner() {
  if (!*alive_) return;
  ++focusGeneration_;
  if (typingMode_) {
    typingMode_ = false;
    field_->setTypingMode(false);
  }
  field_->setFocus(Qt::OtherFocusReason);
  if (auto* source = WindowMetricsSource::of(this)) source->hideSoftKeyboard();
}

void TillPage::restoreScannerFocusIfIdle() {
  if (!*alive_ || typingMode_ || !routeIsCurrent()) return;
  if (otherTextFieldFocused()) return;
  focusForScanner();
}

void TillPage::onSearchFieldTap() {
  if (!*alive_ || !routeIsCurrent()) return;
  if (!typingMode_) {
    typingMode_ = true;
    field_->setTypingMode(true);
  }
  field_->setFocus(Qt::OtherFocusReason);
  const int generation = ++focusGeneration_;
  std::weak_ptr<bool> alive = alive_;
  s_.scheduler.post([this, alive, generation] {
    if (!alive.lock() || generation != focusGeneration_ || !typingMode_ || !field_->hasFocus() || !routeIsCurrent()) {
      return;
    }
    QGuiApplication::inputMethod()->show();
  });
}

Future<void> TillPage::openCustomerDisplay() {
  if (displayOpening_) return Future<void>::done();
  displayOpening_ = true;
  std::weak_ptr<bool> alive = alive_;
  auto clear = [this, alive] {
    if (alive.lock()) displayOpening_ = false;
  };
  try {
    const ShopSettings& settings = s_.hub.shopSettingsProvider.value();
    const auto& session = s_.hub.sessionProvider.value();
    const CartState& state = cart().state();
    const std::optional<std::string> sessionName =
        session ? std::optional<std::string>(session->storeName) : std::nullopt;
    CustomerDisplaySnapshot snapshot;
    snapshot.mode = state.isEmpty() ? CustomerDisplayMode::idle : CustomerDisplayMode::cart;
    for (const auto& line : state.lines) snapshot.lines.push_back(CustomerDisplayLine::fromCart(line));
    snapshot.totalHint = state.displayTotal();
    snapshot.promoTotal = state.displayTotal();
    if (state.isEmpty()) snapshot.message = "ยินดีต้อนรับ";
    snapshot.shopName = resolveCustomerDisplayShopName(sessionName, settings.shopName);
    s_.hub.customerDisplayBridgeProvider().pushLean(snapshot.withShopMoney(settings, state.displayTotal()));
  } catch (...) {
    clear();
    return Future<void>::error(std::current_exception());
  }
  return s_.hub.customerDisplayLauncher()
      .openSeparate()
      .then([this, alive, clear](const CustomerDisplayOpenResult& result) {
        clear();
        if (!alive.lock() || !result.opened) return;
        notice(result.message.empty() ? QString("เปิดจอลูกค้าแล้ว") : QString::fromStdString(result.message), 2000);
      })
      .onError([clear](std::exception_ptr error) {
        clear();
        std::rethrow_exception(error);
      });
}

}  // namespace tamberlo
