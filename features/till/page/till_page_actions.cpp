// The till page's operations: pay, hold and recall, custom price,
// calculators, cash drawer, back office, the rail menu, the cart page, the
// query, the scanner focus and the customer display.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/held_bills.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/counter_services/shop_services_actions.hpp"
#include "features/till/header/sync_details_dialog.hpp"
#include "features/till/header/till_sync_data.hpp"
#include "features/till/page/till_cart_panel.hpp"
#include "features/till/page/till_held_bills_dialog.hpp"
#include "features/till/page/till_menu_editor.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/parts/till_notice.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "features/till/tools/thai_help_split.hpp"
#include "services/bridge/customer_display_line.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/promo/receipt_coupon_code.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/sync/take_sale_off_stock.hpp"
#include "ui/images/product_image_preview.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// Runs the till's actions against the cart, the held bills and the customer display. Paying,
// holding, recalling, adding a custom price and saving the menu order finish in focusForScanner,
// so the next scan lands in the search field. Work that completes later carries a weak_ptr to
// state_.alive and tests it before touching the page, which may be gone by then. The customer
// display is fed whole snapshots built from the cart state, and the later ones depend on what the
// display currently shows. Errors either travel in the returned future or go to catchAction.
CustomerDisplaySnapshot cartSnapshotOf(const CartState& cart) {
  CustomerDisplaySnapshot snapshot;
  snapshot.mode = cart.isEmpty() ? CustomerDisplayMode::idle : CustomerDisplayMode::cart;
  for (const auto& line : cart.lines) snapshot.lines.push_back(CustomerDisplayLine::fromCart(line));
  snapshot.totalHint = cart.displayTotal();
  snapshot.promoTotal = cart.displayTotal();
  return snapshot;
}

}  // namespace

// Submits, scans and waking are handled by the helpers that share this page's state; these four
// only pass the call on.
void TillPage::onQuerySubmit(const QString& text) { scans_.onQuerySubmit(text); }
Future<void> TillPage::handleScanCode(std::string code) { return scans_.handleScanCode(std::move(code)); }
Future<void> TillPage::onScanChipTap() { return scans_.onScanChipTap(); }
Future<void> TillPage::onTillWake() { return lifecycle_.onTillWake(); }

// Any widget that has this filter installed and a true "tillOpensSettings" property opens the
// settings on mouse release. Without the property the variant is invalid and reads as false. The
// event is not consumed, so the widget still gets its release.
bool TillPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched->property("tillOpensSettings").toBool()) {
    openTillSettings();
  }
  return QWidget::eventFilter(watched, event);
}

// Debounces typing. With "co" at 0 ms and "cof" at 100 ms, the first timer is cancelled and the
// shelf gets only "cof", at about 280 ms. A blank or all-space text skips the wait and resets the
// shelf at once. The trimmed text is used for that test only; the shelf receives the text as
// typed.
void TillPage::onQueryChanged(const QString& text) {
  state_.queryTimer.cancel();
  if (text.trimmed().isEmpty()) {
    s_.shelf.shelfQueryProvider.set("");
    return;
  }
  std::weak_ptr<bool> alive = state_.alive;
  const std::string value = text.toStdString();
  state_.queryTimer = s_.scheduler.after(kQueryDebounce, [this, alive, value] {
    if (alive.lock()) s_.shelf.shelfQueryProvider.set(value);
  });
}

// The timer is cancelled first, or a query still waiting out its debounce would filter the shelf
// again by the text just cleared.
void TillPage::clearQuery() {
  state_.queryTimer.cancel();
  state_.field->clear();
  s_.shelf.shelfQueryProvider.set("");
}

// Leaves typing mode and takes the focus without the on-screen keyboard. Raising focusGeneration_
// also cancels a keyboard request that onSearchFieldTap has posted but that has not run yet.
void TillPage::focusForScanner() {
  if (!*state_.alive) return;
  ++focusGeneration_;
  if (state_.typingMode) {
    state_.typingMode = false;
    state_.field->setTypingMode(false);
  }
  state_.field->setFocus(Qt::OtherFocusReason);
  if (auto* source = WindowMetricsSource::of(this)) source->hideSoftKeyboard();
}

// The cautious form of focusForScanner: it leaves the focus alone while the cashier is typing a
// search, while another route is on top or while another text field is in use.
void TillPage::restoreScannerFocusIfIdle() {
  if (!*state_.alive || state_.typingMode || !routeIsCurrent()) return;
  if (keys_.otherTextFieldFocused()) return;
  focusForScanner();
}

// A tap means the cashier wants to type, so the field enters typing mode and the on-screen
// keyboard is asked for, which focusForScanner does not do.
void TillPage::onSearchFieldTap() {
  if (!*state_.alive || !routeIsCurrent()) return;
  if (!state_.typingMode) {
    state_.typingMode = true;
    state_.field->setTypingMode(true);
  }
  state_.field->setFocus(Qt::OtherFocusReason);
  // The keyboard is shown from a posted task, and everything may have changed by the time it runs.
  // Two quick taps make generations 6 and 7: the task holding 6 sees 7 and returns, so only the
  // latest request shows the keyboard. Losing the focus, typing mode or the route also drops it.
  const int generation = ++focusGeneration_;
  std::weak_ptr<bool> alive = state_.alive;
  s_.scheduler.post([this, alive, generation] {
    if (!alive.lock() || generation != focusGeneration_ || !state_.typingMode || !state_.field->hasFocus() ||
        !routeIsCurrent()) {
      return;
    }
    QGuiApplication::inputMethod()->show();
  });
}

// Pushes the current cart to the display before the window is asked to open, so the new window has
// content to start from. displayOpening_ makes a second call during the opening return a finished
// future instead of opening again, so every way out has to clear it.
Future<void> TillPage::openCustomerDisplay() {
  if (displayOpening_) return Future<void>::done();
  displayOpening_ = true;
  std::weak_ptr<bool> alive = state_.alive;
  auto clear = [this, alive] {
    if (alive.lock()) displayOpening_ = false;
  };
  try {
    const ShopSettings& settings = s_.shared.shopSettingsProvider.value();
    const auto& session = s_.shared.sessionProvider.value();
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
    s_.stores.display().pushLean(snapshot.withShopMoney(settings, state.displayTotal()));
  } catch (...) {
    // An exception while the snapshot is built becomes a failed future, so callers have one error
    // path. The flag is cleared first, or the display could not be opened again from this page.
    clear();
    return Future<void>::error(std::current_exception());
  }
  return s_.stores.displayLauncher.openSeparate()
      .then([this, alive, clear](const CustomerDisplayOpenResult& result) {
        clear();
        if (!alive.lock()) return;
        // Not opened, with a reason to tell: where the display can show.
        if (!result.opened) {
          if (!result.message.empty()) notice(QString::fromStdString(result.message));
          return;
        }
        notice(result.message.empty() ? QString("เปิดจอลูกค้าแล้ว") : QString::fromStdString(result.message), 2000);
      })
      .onError([clear](std::exception_ptr error) {
        // The rethrow keeps the future failed for the caller; this handler is here only to release
        // the flag.
        clear();
        std::rethrow_exception(error);
      });
}

// Closing finishes at once, while opening returns the future of openCustomerDisplay with its
// notices and errors.
Future<void> TillPage::toggleCustomerDisplay() {
  const CustomerDisplayLauncher& launcher = s_.stores.displayLauncher;
  if (!launcher.isOpen()) return openCustomerDisplay();
  launcher.close();
  return Future<void>::done();
}

Future<void> TillPage::syncShop() {
  // The page can be destroyed while the sync is awaited, so the callbacks and the code after
  // co_await go through this guarded pointer, which turns null on destruction. Members are read
  // only before the wait.
  QPointer<QWidget> page(this);
  auto syncing = syncTillData({.shared = s_.shared,
                               .sales = s_.stores.sales,
                               .clock = s_.stores.clock,
                               .stores = s_.header.stores,
                               .shelf = s_.shelf,
                               .sources = s_.header.sync,
                               .scheduler = s_.scheduler,
                               .logger = s_.logger,
                               .centralImages = s_.centralImages,
                               .shown = [page] { return !page.isNull(); },
                               .notify =
                                   [page](const TillSyncNotice& notice) {
                                     auto messenger = page ? PosNotice::maybeOf(page) : nullptr;
                                     if (!messenger) return;
                                     // The current notice is hidden first, so progress messages
                                     // replace one another instead of queueing behind each other.
                                     messenger->hideCurrentSnackBar();
                                     messenger->showSnackBar(frostedSnackBar(qs(notice.text), notice.duration));
                                   }});
  const TillSyncAnswer answer = co_await syncing;
  if (!page || !answer.details) co_return;
  const TillSyncDetails& details = *answer.details;
  co_await showSyncDetailsDialog(page, qs(syncDetailsText(details.appCheckReady, details.appCheck, details.failure)));
}

// Does nothing for an empty cart or when another route is on top. Otherwise it takes the focus
// from the search field and from any other widget holding it, prepares the cart and marks payment
// open before the pay sheet is asked for.
Future<void> TillPage::openPay() {
  if (cart().state().isEmpty() || !routeIsCurrent()) return Future<void>::done();
  state_.field->clearFocus();
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  cart().prepareForPayment();
  cart().setPaymentOpen(true);
  std::weak_ptr<bool> alive = state_.alive;
  TillController* till = &cart();
  Future<void> closed;
  try {
    closed = s_.openers.openPaySheet(this);
  } catch (...) {
    // A throw from the opener is turned into a failed future so that it still reaches settle
    // below; otherwise the cart would stay marked as being paid.
    closed = Future<void>::error(std::current_exception());
  }
  // The till is busy exactly while the pay page is open, whatever its end.
  auto settle = [this, till, alive] {
    till->setPaymentOpen(false);
    if (!alive.lock()) return;
    pushWelcomeIfNeeded();
    focusForScanner();
  };
  return closed.then(settle).onError([settle](std::exception_ptr error) {
    settle();
    std::rethrow_exception(error);
  });
}

// Returns the customer display to its greeting once the cart is empty, which after paying means
// the sale went through. A cancelled payment leaves the lines in the cart, and the display is then
// left as it is.
void TillPage::pushWelcomeIfNeeded() {
  if (!cart().state().isEmpty()) return;
  LocalCustomerDisplayBridge& bridge = s_.stores.display();
  const CustomerDisplaySnapshot& shown = bridge.current();
  // The display is replaced only if it still shows a thank-you or an amount. The net total wins
  // when present: with none, a hint of 120 counts as owing, while a net total of 0 beside that
  // hint does not. The tiny threshold treats floating-point residue as zero.
  const bool owes =
      shown.mode == CustomerDisplayMode::thankYou || shown.netTotal.value_or(shown.totalHint) > 0.000000001;
  if (!owes) return;
  const ShopSettings& settings = s_.shared.shopSettingsProvider.value();
  CustomerDisplaySnapshot welcome;
  welcome.mode = CustomerDisplayMode::idle;
  welcome.totalHint = 0;
  welcome.promoTotal = 0;
  welcome.message = "ยินดีต้อนรับ";
  welcome.shopName = settings.shopName;
  welcome.changeAmount = 0;
  bridge.pushLean(welcome.withShopMoney(settings, 0));
}

void TillPage::pushHeldBill(const HeldBill& bill) { s_.stores.heldBills.add(bill); }

void TillPage::hold() {
  if (cart().state().isEmpty()) {
    notice("ไม่มีสินค้าในตะกร้าให้พักบิล");
    return;
  }
  // The bill is taken from the cart first and then stored, and the notice reads its amount from
  // the bill, not from the live cart.
  const HeldBill bill = cart().holdBill();
  pushHeldBill(bill);
  notice("พักบิลแล้ว " + qs(formatDisplayMoney(bill.cart.displayTotal())) + " — กดปุ่มพักบิลอีกครั้งเพื่อเรียกบิล");
  focusForScanner();
}

void TillPage::previewPhoto(const QString& address) { showProductImagePreview(this, s_.scheduler, address); }

// Lists only the bills of the current store; with no store or no held bills it says so and opens
// nothing.
void TillPage::showHeld() {
  const auto id = storeId();
  if (!id || s_.stores.heldBills.forStore(*id).empty()) {
    notice("ยังไม่มีบิลที่พักไว้");
    return;
  }
  // The alive token and the store id are copied into the pick callback because a bill may be
  // picked after this method has returned.
  std::weak_ptr<bool> alive = state_.alive;
  const std::string shop = *id;
  catchAction("held bills", [&] {
    return showTillHeldBillsDialog(this, s_.stores.heldBills, shop, [this, alive, shop](const HeldBill& bill) {
      if (!alive.lock()) return;
      // Recalling swaps the two carts.
      if (!cart().state().isEmpty()) pushHeldBill(cart().holdBill());
      // take removes the bill from the list as it hands it over, so a recalled bill cannot be
      // recalled twice. It may find nothing, and the cart is restored only when it does find one.
      if (auto taken = s_.stores.heldBills.take(shop, bill.id)) {
        cart().restoreHeld(*taken);
      }
      notice("เรียกบิลแล้ว");
      focusForScanner();
    });
  });
}

void TillPage::openCalculator() {
  catchAction("calculator", [&] { return TillPageOpeners::run(s_.openers.tillCalculator, this); });
}

// Puts the cart back after the Thai help calculator, but only if the display still shows that
// calculator. Anything pushed since then, such as another screen's content, is left in place.
void TillPage::restoreCartOnDisplay() {
  if (!*state_.alive) return;
  LocalCustomerDisplayBridge& bridge = s_.stores.display();
  const CustomerDisplaySnapshot& shown = bridge.current();
  if (shown.mode != CustomerDisplayMode::calculator ||
      shown.qrChannelId != std::optional<std::string>("thai_help_6040")) {
    return;
  }
  const CartState& state = cart().state();
  CustomerDisplaySnapshot snapshot = cartSnapshotOf(state);
  // cartSnapshotOf fills in only the mode, lines and totals, so the shop name is carried over from
  // the display and the member's details are added from the cart.
  snapshot.shopName = shown.shopName;
  snapshot.memberName = state.memberName;
  snapshot.memberPhone = state.memberPhone;
  snapshot.memberPoints = state.memberPoints;
  bridge.pushLean(snapshot.withShopMoney(s_.shared.shopSettingsProvider.value(), state.displayTotal()));
}

// Each amount changes only the mode, channel and message of the current snapshot, so the shop name
// survives for restoreCartOnDisplay to reuse. The channel id written here is the one that method
// looks for; the two must stay equal.
Future<void> TillPage::openThaiHelpCalculator() {
  if (!s_.openers.thaiHelpCalculator) return Future<void>::done();
  std::weak_ptr<bool> alive = state_.alive;
  ThaiHelpCallbacks callbacks{
      .onAmount =
          [this, alive](int64_t satang) {
            if (!alive.lock()) return;
            LocalCustomerDisplayBridge& bridge = s_.stores.display();
            bridge.pushLean(bridge.current().copyWith({.mode = CustomerDisplayMode::calculator,
                                                       .qrChannelId = "thai_help_6040",
                                                       .message = thaiHelpDisplayMessage(satang)}));
          },
      .onCleared =
          [this, alive] {
            if (alive.lock()) restoreCartOnDisplay();
          }};
  Future<void> shown;
  try {
    shown = s_.openers.thaiHelpCalculator(this, callbacks);
  } catch (...) {
    shown = Future<void>::error(std::current_exception());
  }
  // Runs on both success and failure, so the calculator does not stay on the customer's screen
  // after it closes.
  auto restore = [this, alive] {
    if (alive.lock()) restoreCartOnDisplay();
  };
  return shown.then(restore).onError([restore](std::exception_ptr error) {
    restore();
    std::rethrow_exception(error);
  });
}

void TillPage::showShortcutsHelp() {
  catchAction("shortcuts", [&] { return showTillShortcutsDialog(this); });
}

// The sound plays even when no drawer opener is set; in that case the future is already finished
// and no notice appears.
Future<void> TillPage::openCashDrawer() {
  s_.stores.sound().play(PosSoundEvent::openDrawer);
  if (!s_.openers.cashDrawer) return Future<void>::done();
  std::weak_ptr<bool> alive = state_.alive;
  return s_.openers.cashDrawer().then([this, alive](const std::string& message) {
    if (alive.lock()) notice(qs(message), 2000);
  });
}

// Needs both a signed-in session and a navigation callback; otherwise the press does nothing.
void TillPage::openTillSettings() {
  if (s_.shared.sessionProvider.value() && s_.push) s_.push("/admin");
}

Future<void> TillPage::openCustomPrice() {
  // The percentage is read once, before the dialog opens, and serves as its starting value, as the
  // fallback for unreadable input and as the yardstick for whether the cashier changed it.
  const double defaultPercent = s_.shared.shopSettingsProvider.value().approxCostPercent;
  std::weak_ptr<bool> alive = state_.alive;
  return s_.openers.openCustomPrice(this, defaultPercent)
      .then([this, alive, defaultPercent](const std::optional<CustomPriceInput>& input) {
        if (!input || !alive.lock()) return;
        QString priceText = qs(trimWhitespace(input->price));
        // Thousands separators are removed before parsing, so "1,250" reads as 1250. With the
        // commas left in, the conversion could fail and the price would be refused.
        priceText.remove(',');
        bool priceOk = false;
        const double price = priceText.toDouble(&priceOk);
        bool percentOk = false;
        double percent = qs(trimWhitespace(input->costPercent)).toDouble(&percentOk);
        if (!percentOk) percent = defaultPercent;
        // Limits the percentage to 0 through 100, so an entry of 150 counts as 100 and the cost
        // cannot exceed the price.
        percent = std::clamp(percent, 0.0, 100.0);
        std::string name = trimWhitespace(input->name);
        if (name.empty()) name = "สินค้ากำหนดราคา";
        // Written as a negated comparison so that NaN is refused too, as it would slip past a test
        // for price <= 0. This check comes before the settings update, so a bad price leaves the
        // saved percentage untouched.
        if (!priceOk || !(price > 0)) {
          notice("กรุณาใส่ราคาที่ถูกต้อง");
          return;
        }
        if (percent != defaultPercent) {
          // A changed percentage is saved to the shop settings and becomes the starting value the
          // next time the dialog opens.
          s_.shared.shopSettingsProvider.update(
              [percent](const ShopSettings& s) { return s.copyWith({.approxCostPercent = percent}); });
        }
        const auto id = storeId();
        if (!id) return;
        Product product;
        // The id is the prefix plus the current time in milliseconds, so custom items added at
        // different moments get different ids even with the same name and price.
        product.id =
            std::string(kCustomPriceIdPrefix) + std::to_string(s_.scheduler.wallNow().millisecondsSinceEpoch());
        product.storeId = *id;
        product.name = name;
        product.price = price;
        // A price of 1250 at 60 percent gives a cost of 750.
        product.cost = price * percent / 100;
        product.unit = "รายการ";
        product.stock = 9999;
        product.hasVat = input->hasVat;
        product.vatExempt = !input->hasVat;
        product.earnPoints = true;
        product.trackStock = true;
        product.openPrice = true;
        product.showOnCashier = true;
        cart().addProduct(product);
        focusForScanner();
      });
}

// Entries that return a future go through catchAction, since a menu press has no caller to receive
// the error. There is no default case, so a new TillMenu value does nothing until it gets a case
// here.
void TillPage::runTillMenu(TillMenu entry) {
  switch (entry) {
    case TillMenu::sale:
      focusForScanner();
      break;
    case TillMenu::services:
      openShopServicesSheet(s_.shared.shopServicesOverlayOpenProvider);
      break;
    case TillMenu::history:
      catchAction("sales history", [&] { return TillPageOpeners::run(s_.openers.salesHistory, this); });
      break;
    case TillMenu::admin:
      openTillSettings();
      break;
    case TillMenu::priceTags:
      if (s_.push) s_.push("/admin/price-tags");
      break;
    case TillMenu::calculator:
      openCalculator();
      break;
    case TillMenu::shift:
      catchAction("shift", [&] { return TillPageOpeners::run(s_.openers.shiftFlow, this); });
      break;
    case TillMenu::cashMoves:
      catchAction("cash moves", [&] { return TillPageOpeners::run(s_.openers.cashMoveSheet, this); });
      break;
    case TillMenu::drawer:
      catchAction("cash drawer", [&] { return openCashDrawer(); });
      break;
    case TillMenu::shortcuts:
      showShortcutsHelp();
      break;
    case TillMenu::thaiHelp:
      catchAction("thai help", [&] { return openThaiHelpCalculator(); });
      break;
  }
}

Future<void> TillPage::editTillMenu() {
  const auto id = storeId();
  if (!id) return Future<void>::done();
  const std::string shop = *id;
  TillMenuOrderStore& store = s_.menus.tillMenuOrderProvider.of(shop);
  std::weak_ptr<bool> alive = state_.alive;
  return showTillMenuEditor(this, store.order.value())
      .then([this, alive, shop](const std::optional<std::vector<TillMenu>>& order) -> Future<void> {
        // The editor can stay open for a while, so the order is dropped if it was cancelled, the
        // page is gone or the store has changed meanwhile; otherwise one store's order could be
        // saved while another is in use.
        if (!order || !alive.lock() || storeId() != shop) return Future<void>::done();
        return s_.menus.tillMenuOrderProvider.of(shop)
            .save(*order)
            .then([this, alive] {
              if (!alive.lock()) return;
              notice("บันทึกลำดับเมนูบนเครื่องนี้แล้ว");
              refreshRail();
              focusForScanner();
            })
            .onError([this, alive](std::exception_ptr) {
              if (!alive.lock()) return;
              notice("บันทึกลำดับเมนูไม่สำเร็จ กรุณาลองอีกครั้ง");
              focusForScanner();
            });
      });
}

void TillPage::openCartSheet() {
  std::weak_ptr<bool> alive = state_.alive;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  // Each action first closes the cart page, then runs the till's own.
  auto closeThen = [this, alive, body](std::function<void()> then) {
    return [this, alive, body, then] {
      if (PosNavigator* navigator = PosNavigator::of(body)) navigator->maybePop();
      s_.scheduler.post([alive, then] {
        if (alive.lock()) then();
      });
    };
  };
  column->addWidget(new TillCartPanel(cartPanelSources(), s_.openers,
                                      {.pay = closeThen([this] { catchAction("pay", [&] { return openPay(); }); }),
                                       .hold = closeThen([this] { hold(); }),
                                       .showHeld = closeThen([this] { showHeld(); }),
                                       .preview = [this](const QString& address) { previewPhoto(address); }},
                                      std::nullopt));
  catchAction("cart page",
              [&] { return pushPosFullScreen<bool>(this, "ตะกร้าสินค้า", body).then([](const std::optional<bool>&) {}); });
}

}  // namespace tamberlo
