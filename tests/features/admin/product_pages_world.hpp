/*
 * A world for widget tests that runs the real product pages and services and puts public fields in
 * place of what a page would get from outside: scans, picked files, downloads and the central
 * catalogue. A test fills those fields, opens a page with `open` or `openEditor`, acts on widgets
 * by object name, then reads the recorded calls, the notice or the stored patches. Time stands
 * still between these steps, so the helpers that act end with `settleFor`, and an answer that
 * comes as a future goes through `settle`. Both devices are signed in to the same shop, which lets
 * a test write on one and look at the other.
 */
#pragma once
// The product pages of two devices of one shop over one embedded cloud, on
// virtual time: each device has its own hub, patch store and alerts; the
// pages are opened from their routes or pushed over a root page.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include <map>
#include "app/hub_page_parts.hpp"
#include "app/shop_services_composition.hpp"
#include "app/staff_access_over.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/catalog/admin_products_page.hpp"
#include "features/admin/catalog/product_edit_page.hpp"
#include "features/admin/catalog/product_page_kit.hpp"
#include "features/admin/catalog/products_stock_hub_page.hpp"
#include "features/admin/stock/stock_withdraw_page.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "platform/async/background_work.hpp"
#include "platform/http/qt_http_client.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/media/product_image_codec.hpp"
#include "tests/support/scripted_image_picker.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/pos_notice_card.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo::testing {

// Sessions, catalogues, products and patch lookups share this id; a product under another id would
// belong to a different shop from the one signed in.
inline constexpr const char* kProductShop = "0893334444";

// A real JPEG of the given size and colour.
inline ImageBytes jpegBytes(int width, int height, QColor colour = QColor(200, 40, 60)) {
  // RGB32 has no transparency, as JPEG has none to store.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < height; y += 7) {
    // Speckles every fifth column and seventh row, coloured by position, since a flat picture
    // would compress to almost nothing. At x 10, y 14 the pixel is (70, 42, 24); the remainders
    // keep each channel within 0 to 254.
    for (int x = 0; x < width; x += 5) image.setPixelColor(x, y, QColor((x * 7) % 255, (y * 3) % 255, (x + y) % 255));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // QImage writes into a device that is already open; the buffer puts the file straight into
  // `bytes`.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return ImageBytes(bytes.begin(), bytes.end());
}

// Over the device's memory preferences, or over `preferences` when given.
struct ProductDevice {
  // The parameter hides the member of the same name and may be null, so the later initialisers say
  // `this->preferences` to reach the reference already chosen.
  ProductDevice(StoreDevice& device, ManualScheduler& scheduler, Clock& clock, Preferences* preferences = nullptr)
      : device(device),
        preferences(preferences ? *preferences : device.preferences),
        hub(this->preferences, device.fence, scheduler, clock, logger),
        durable(this->preferences, device.fence),
        patches(device.till.services(), durable, this->preferences),
        alerts({.session = [this] { return hub.sessionProvider.value(); },
                .catalog = [this] { return &hub.catalog.catalogIndexProvider(); },
                .stock = [this] { return &hub.stockLedgerProvider(); },
                .notifications = hub.shopNotificationLogProvider(),
                .preferences = this->preferences,
                .fence = device.fence,
                .clock = clock,
                .logger = logger}),
        codec(scheduler) {
    // Comes in the body, once all the members stand, because it ties the finished hub to the
    // embedded cloud.
    hub.attachStoreCloud(device.cloud, device.listSync, {});
  }

  StoreDevice& device;
  // Members are built in the order declared here: hub and durable store take the preferences,
  // patches take the durable store, alerts take the hub's log. Moving one above what it uses would
  // read a member not yet built. An object handed in from outside has to outlive the device.
  Preferences& preferences;
  MemoryLogger logger;
  ShopServicesComposition hub;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  // Reads session, catalogue and stock through lambdas over `this`, so it sees the session that
  // the world sets after construction. The device must therefore stay at its address.
  InventoryAlerts alerts;
  ProductImageCodec codec;
  // Shared with the editor services, so a test scripts the very picker that the open editor asks.
  std::shared_ptr<ScriptedImagePicker> picker = std::make_shared<ScriptedImagePicker>();
};

class ProductPagesWorld {
 public:
  // Device a keeps its values in `aPreferences` when given.
  explicit ProductPagesWorld(QSize size = {1280, 720}, Preferences* aPreferences = nullptr)
      : harness(size, WindowMetrics{.size = QSizeF(size)}), aPreferences_(aPreferences) {
    // The same owner on both devices, told apart by the staff name alone, so a text that carries
    // the name shows which device it came from.
    for (ProductDevice* device : {&a, &b}) {
      device->hub.sessionProvider.set(StoreSession{.storeId = kProductShop,
                                                   .storeName = "ร้านป้าแดง",
                                                   .staffId = "st_1",
                                                   .staffName = device == &a ? "เอ" : "บี",
                                                   .isAdmin = true,
                                                   .staffRole = StaffRole::owner});
      // The index is bound to the shop before products are put into it.
      device->hub.catalog.catalogIndexProvider().bindStore(kProductShop);
    }
  }
  // The body runs while the members are still alive: pages go first, because they hold references
  // into the devices and the harness.
  ~ProductPagesWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    // Ten rounds, one second of cloud time, let work that the removed pages left on the loops run
    // out before the loops themselves go.
    settleFor(10);
  }

  // Cost 12 and stock 10 are fixed; with the default price of 20 the product earns 8 apiece.
  static Product product(std::string id, std::string name, double price = 20, std::string barcode = "") {
    Product p;
    p.id = std::move(id);
    p.storeId = kProductShop;
    p.name = std::move(name);
    p.price = price;
    p.cost = 12;
    p.stock = 10;
    // Without a barcode the list stays empty and does not hold one empty code.
    if (!barcode.empty()) p.barcodes = {std::move(barcode)};
    return p;
  }
  // Null puts the products on both devices; naming one leaves the other without them, as if it had
  // not heard of them yet.
  void addProducts(const std::vector<Product>& products, ProductDevice* device = nullptr) {
    for (ProductDevice* d : {&a, &b}) {
      if (device && d != device) continue;
      for (const Product& p : products) d->hub.catalog.catalogIndexProvider().upsert(p);
      d->hub.stockLedgerProvider().hydrateFrom(products);
      // Comes last, when index and ledger both hold the products, so whatever looks again finds
      // the two in step.
      touchCatalog(d->hub.catalog);
    }
  }

  // The editor as the page services composition gives it, with the central
  // catalogue played by the test.
  ProductEditServices editServices(ProductDevice& device) {
    // A name for the device's own hub. The lambdas below capture it by reference and stay valid
    // after this function returns, since they refer to the hub and not to a local.
    ShopServicesComposition& hub = device.hub;
    return {
        .shared = hub,
        .access = staffAccessOver(hub),
        .ledger = hub.stockLedgerProvider(),
        .clock = hub.clock(),
        .inCart =
            [&hub](const std::string& productId) {
              // Reads the cart at each call, so a line added after the editor opened counts too.
              // One line with the product is enough, whatever its quantity.
              const auto& lines = hub.tillCartProvider().state().lines;
              return std::any_of(lines.begin(), lines.end(),
                                 [&](const CartLine& line) { return line.productId == productId; });
            },
        .saver = ProductSaveService({.catalog = hub.catalog,
                                     .ledger = hub.stockLedgerProvider(),
                                     .patches = device.patches,
                                     .alerts = device.alerts,
                                     .notifications = hub.shopNotificationLogProvider(),
                                     .sound = hub.posSoundServiceProvider(),
                                     .scheduler = harness.scheduler(),
                                     .clock = hub.clock(),
                                     .contributeToCentral =
                                         [this](Product p) {
                                           // The product is recorded and the call answered as done
                                           // at once, so a save does not wait for a central
                                           // catalogue.
                                           contributed.push_back(p);
                                           return Future<void>::done();
                                         }}),
        .archiver = ProductArchiveService(device.patches, hub.catalog,
                                          [&hub](const std::string& storeId) {
                                            // Checked against the session of the moment: false
                                            // when nobody is signed in or when the shop has
                                            // changed since.
                                            const auto& session = hub.sessionProvider.value();
                                            return session && session->storeId == storeId;
                                          }),
        .scheduler = harness.scheduler(),
        .codec = device.codec,
        .picker = device.picker,
        .pictures = &http,
        .systemCategories =
            [this, &device] { return categories.empty() ? device.hub.catalog.categoriesProvider.value() : categories; },
        .hydratePlatform = [] { return Future<void>::done(); },
        .lookupCentral = [this](const std::string& code) -> std::optional<CentralProduct> {
          // Each code is recorded, and the answer is `central` whatever the code; a test about a
          // particular code has to check `lookups`.
          lookups.push_back(code);
          return central;
        },
        .scanBarcode = [this](QWidget*) { return Future<std::optional<std::string>>::value(scanAnswer); }};
  }
  AdminProductsServices listServices(ProductDevice& device) {
    return {.shared = device.hub,
            .ledger = device.hub.stockLedgerProvider(),
            .clock = device.hub.clock(),
            .import = productImportOver(device.hub, harness.scheduler(), device.patches),
            .scheduler = harness.scheduler(),
            .files = files(),
            .pictures = &http,
            .openEditor =
                [this, &device](QWidget* context, std::optional<Product> p) {
                  // The editor services are built anew at each opening, over the same device, so
                  // an editor opened from the list saves into the stores that the list reads.
                  return openProductEditor(context, editServices(device), std::move(p));
                },
            .scanBarcode = [this](QWidget*) { return Future<std::optional<std::string>>::value(scanAnswer); }};
  }
  TextFiles files() {
    return {.pick = [this]() -> Future<PickedText> {
              // A failure wins over a text when both are set; with neither set the answer is a
              // null text, meaning that no file came back.
              if (pickFailure) return Future<PickedText>::failed(StateError(*pickFailure));
              return Future<PickedText>::value(pickText ? std::make_shared<const std::string>(*pickText) : nullptr);
            },
            .download = [this](std::string name, std::string text) -> Future<std::optional<std::string>> {
              // Recorded before the outcome is decided, so a failed or declined download also
              // appears in `downloads`.
              downloads.emplace_back(name, text);
              if (downloadFailure) return Future<std::optional<std::string>>::failed(StateError(*downloadFailure));
              // Success answers with the requested name, and `saveAnswer` false with no name,
              // which is not the same as the failure above.
              return Future<std::optional<std::string>>::value(saveAnswer ? std::optional(name) : std::nullopt);
            }};
  }

  // Works on the ledger and withdraw store that the withdraw page is given, so the page shows what
  // this service writes.
  StockWithdrawService withdrawal(ProductDevice& device) {
    return StockWithdrawService({.catalog = device.hub.catalog,
                                 .ledger = device.hub.stockLedgerProvider(),
                                 .levels = device.hub.stockLevelStoreProvider(),
                                 .withdraws = device.hub.stockWithdrawStoreProvider(),
                                 .notifications = device.hub.shopNotificationLogProvider(),
                                 .alerts = device.alerts});
  }
  // The three routed pages by their workspace names, as the composition
  // builds them.
  std::map<std::string, std::function<QWidget*()>> builders(ProductDevice& device) {
    // Holds factories, so no page exists until one is called, and each call makes a new one that
    // the caller has to mount. The hub page needs no device; the links it would follow land in
    // `pushed`.
    return {{"ProductsStockHubPage",
             [this] { return new ProductsStockHubPage([this](const std::string& l) { pushed.push_back(l); }); }},
            {"AdminProductsPage", [this, &device] { return new AdminProductsPage(listServices(device)); }},
            {"AdminStockWithdrawPage", [this, &device] {
               return new AdminStockWithdrawPage({.shared = device.hub,
                                                  .ledger = device.hub.stockLedgerProvider(),
                                                  .withdraws = device.hub.stockWithdrawStoreProvider(),
                                                  .withdrawal = withdrawal(device),
                                                  .scheduler = harness.scheduler(),
                                                  .clock = device.hub.clock()});
             }}};
  }
  // A routed page mounted alone.
  QWidget* open(const std::string& name, ProductDevice& device) {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    // An unknown name throws from `at`, by which time the earlier pages are gone.
    QWidget* page = builders(device).at(name)();
    harness.mount(page);
    settleFor(5);
    return page;
  }

  // A plain root page to push the editor over.
  QWidget* root() {
    // Made and mounted on first use, then kept, so editors opened one after another are pushed
    // over the same page.
    if (!root_) {
      root_ = new QWidget;
      harness.mount(root_);
    }
    return root_;
  }
  // Hands the future back unread, because the test has to act on the page first; pass it to
  // `settle` after the save or close.
  Future<bool> openEditor(ProductDevice& device, std::optional<Product> p) {
    Future<bool> result = openProductEditor(root(), editServices(device), std::move(p));
    settleFor(3);
    return result;
  }
  ProductEditPage* editor() {
    auto pages = harness.window().findChildren<ProductEditPage*>();
    // The search also returns hidden pages, so the visible one is picked; null when no editor is
    // showing.
    for (ProductEditPage* page : pages) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  }

  // Both loops on by 100 ms of cloud time and 20 ms of page time a round;
  // what workers still owe the loops is posted before the next round,
  // however busy the machine.
  void settleFor(int rounds = 20) {
    // The default of 20 rounds is two seconds for the cloud and 400 ms for the pages.
    for (int i = 0; i < rounds; ++i) {
      cloud.loop.advance(std::chrono::milliseconds(100));
      harness.advance(std::chrono::milliseconds(20));
      waitForBackgroundWork(&cloud.loop);
      waitForBackgroundWork(&harness.scheduler());
    }
  }
  bool runUntil(const std::function<bool()>& done) {
    // A real clock, not the virtual one, because workers run in real time; a condition that never
    // comes true ends after about a minute. It is tested before the first round, so one already
    // met costs no time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) settleFor(1);
    // Asked once more, so a condition met in the last round still counts; false means that time
    // ran out.
    return done();
  }
  template <class T>
  T settle(Future<T> future) {
    runUntil([&] { return future.isDone(); });
    // Turns a hang into a test failure with a text, before a value is asked of a future that has
    // none.
    if (!future.isDone()) throw std::logic_error("future still pending");
    return future.get();
  }
  // Chosen over the template for `Future<void>`, as a plain function wins when both fit equally.
  void settle(Future<void> future) {
    runUntil([&] { return future.isDone(); });
    future.get();
  }

  template <class W>
  W* visible(const QString& name) {
    // Covered pages can hold widgets of the same object name, so hidden ones are passed over and
    // the first visible match is taken. Null when there is none.
    for (W* w : harness.window().findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  void click(const QString& name) {
    QWidget* w = visible<QWidget>(name);
    // Throws and so ends the test with the name in the message, where a null widget would crash
    // the whole run.
    if (!w) throw std::logic_error(("no visible " + name).toStdString());
    harness.click(w);
    settleFor(3);
  }
  // Replaces the text by key presses, not `setText`, because a line edit emits `textEdited` for a
  // user's edits alone.
  void type(const QString& name, const QString& text) {
    auto* field = visible<QLineEdit>(name);
    if (!field) throw std::logic_error(("no field " + name).toStdString());
    field->setFocus();
    field->selectAll();
    // With everything selected one Backspace empties the field, so an empty `text` is a way to
    // clear it.
    QTest::keyClick(field, Qt::Key_Backspace);
    typeKeys(field, text);
    settleFor(1);
  }
  // Key presses carrying each character; QTest's own take Latin-1 only.
  static void typeKeys(QWidget* target, const QString& text) {
    for (QChar c : text) {
      // A line edit inserts the text that the event carries, so the key code can stay unknown and
      // Thai letters pass.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      // `sendEvent` delivers before it returns, so the events may live on the stack; `postEvent`
      // would need them on the heap.
      QApplication::sendEvent(target, &press);
      QApplication::sendEvent(target, &release);
    }
  }
  // Looks inside dialog frames alone, so a button with the same caption on the page behind is not
  // pressed. The caption has to match exactly.
  bool clickDialogButton(const QString& text) {
    for (auto* frame : harness.window().findChildren<PosDialogFrame*>()) {
      for (auto* button : frame->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible()) {
          harness.click(button);
          settleFor(3);
          // Leaves at once after the click: it may have closed the dialog, and the lists being
          // walked would then hold dead pointers.
          return true;
        }
      }
    }
    return false;
  }
  // Waits for a dialog that opens after other work, up to 50 rounds or five seconds of cloud time.
  // It does not throw when none appears, so the test has to check the result.
  bool answerDialog(const QString& text) {
    for (int i = 0; i < 50; ++i) {
      if (clickDialogButton(text)) return true;
      settleFor(1);
    }
    return false;
  }
  // Empty when no card is showing, so comparing with an empty text asserts that there is no
  // notice.
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  ProductPatchSet patchesOf(ProductDevice& device) { return settle(device.patches.loadAll(kProductShop)); }

  // Declaration order matters: the devices take the harness's scheduler, the cloud and
  // `aPreferences_` in their initialisers, so these stand above them. Destruction runs the other
  // way, devices first.
  WidgetHarness harness;
  Preferences* aPreferences_;
  StoreWorld cloud;
  // Page work runs on the harness's scheduler while the time of day comes from the cloud's clock;
  // `b` keeps to its own memory preferences.
  ProductDevice a{cloud.a, harness.scheduler(), cloud.clock, aPreferences_};
  ProductDevice b{cloud.b, harness.scheduler(), cloud.clock};
  QtHttpClient http;
  // The fields from here on are read or filled when a page makes the call, not when it opens, so a
  // test can change an answer between two clicks.
  std::vector<std::string> pushed;
  // Empty means the device's own categories; any entry here replaces them for the editor.
  std::vector<Category> categories;
  std::optional<CentralProduct> central;
  std::vector<std::string> lookups;
  std::vector<Product> contributed;
  // Unset, a scan ends without a code.
  std::optional<std::string> scanAnswer;
  std::optional<std::string> pickText;
  std::optional<std::string> pickFailure;
  std::optional<std::string> downloadFailure;
  // Has no effect while `downloadFailure` is set, since the failure is looked at first.
  bool saveAnswer = true;
  std::vector<std::pair<std::string, std::string>> downloads;

 private:
  QWidget* root_ = nullptr;
};

}  // namespace tamberlo::testing
