/*
 * Assembles the till screen and keeps it in step with the shared state. The constructor hooks up
 * application state, keys, window focus and the providers, then `rebuildLayout` picks a desktop or
 * phone arrangement from the window metrics and replaces the content widget. Listeners afterwards
 * refresh only the strip, cart bar or rail, while a session change rebuilds everything. Work that
 * runs later carries a weak reference to `state_.alive` to find out whether the page still exists.
 * Screen actions that return a future go through `catchAction`, which logs their failures.
 */
#include "features/till/page/till_page.hpp"
#include "features/till/scan/till_key_filter.hpp"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

#include "domain/models/common/build_settings.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/counter_services/shop_services_overlay.hpp"
#include "features/till/header/customer_display_header_button.hpp"
#include "features/till/header/status_header_button.hpp"
#include "features/till/header/sync_header_button.hpp"
#include "features/till/header/till_shift_subtitle.hpp"
#include "features/till/page/till_cart_panel.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/parts/till_notice.hpp"
#include "features/till/shelf/till_category_strip.hpp"
#include "features/till/shelf/till_shelf.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "services/shift/shift_store.hpp"
#include "ui/controls/till_painted_button.hpp"
#include "ui/images/shop_home_logo.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_gradient_surface.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Only the colour stops are wanted, so the rectangle given to the gradient is an arbitrary unit
// square.
QGradientStops brandStops() { return PosTheme::headerGradient(QRectF(0, 0, 1, 1)).stops(); }

QString versionLine() { return qs(buildSettings().versionText()); }

}  // namespace

// `displayFeed()` is called while the members are still being set up. It reads only `s_`, so `s_`
// must stay declared before `shopServices_` in the class.
TillPage::TillPage(TillPageServices services, QWidget* parent)
    : QWidget(parent),
      s_(std::move(services)),
      state_{.field = new TillSearchField(this)},
      displayWindow_(s_.stores.channels),
      shopServices_{.shared = s_.shared,
                    .display = displayFeed(),
                    .permissions = s_.stores.permissions,
                    .sound = s_.stores.sound,
                    .recordRequest = s_.stores.recordServiceRequest,
                    .clock = s_.stores.clock,
                    .logger = s_.logger,
                    .scheduler = s_.scheduler,
                    .hooks = s_.shopServices,
                    .go = s_.go} {
  setObjectName("till_page");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  // Creation, in order: lifecycle observer, key filter, primary-window focus.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) lifecycle_.onApplicationActive();
  });
  // The handler captures the page, so this call is paired with `release` in the destructor.
  s_.keys.take(this, [this](QObject* watched, QKeyEvent* key) { return keys_.onFilteredKey(watched, key); });
  std::weak_ptr<bool> alive = state_.alive;
  displayWindow_.listenPrimaryWindowFocus([this, alive] {
    // The page is tested before `s_` is read, and the order of the two tests matters. While the
    // shop services overlay is open, the focus is left where it is, so the scan field does not
    // draw typing away from the overlay.
    if (alive.lock() && !s_.shared.shopServicesOverlayOpenProvider.value()) restoreScannerFocusIfIdle();
  });
  watchProviders();
  WindowMetricsSource::watch(this, [this] { rebuildLayout(); });
  rebuildLayout();
  // The first-frame work is posted rather than called, so it runs after the constructor has
  // returned; by then the page may already be gone, hence the test.
  s_.scheduler.post([this, alive] {
    if (alive.lock()) lifecycle_.afterFirstFrame();
  });
}

// Undoes the constructor's hooks. The overlay is deleted by hand because QWidget's destructor
// would delete it as a child only after `shopServices_` and the other members were destroyed.
TillPage::~TillPage() {
  // Disposal, in order: lifecycle observer, focus callback, debounce, key
  // filter, the scan stamps.
  *state_.alive = false;
  // Its forms run on the page's services context.
  delete servicesOverlay_.data();
  disconnect(qApp, nullptr, this, nullptr);
  // An empty function is handed over in place of the callback that captures this page.
  displayWindow_.listenPrimaryWindowFocus({});
  state_.queryTimer.cancel();
  s_.keys.release(this);
  s_.keys.forgetScans();
}

TillController& TillPage::cart() const { return s_.stores.cart; }

TillDisplayFeed TillPage::displayFeed() const {
  return {.bridge = s_.stores.display, .cart = s_.stores.cart, .settings = s_.shared.shopSettingsProvider};
}

// The first three fields are references, so the stores must outlive the panel. The display stays a
// function, so it is fetched when the panel asks and not here.
TillCartPanelSources TillPage::cartPanelSources() const {
  return {.shared = s_.shared, .cart = s_.stores.cart, .heldBills = s_.stores.heldBills, .display = s_.stores.display};
}

std::optional<std::string> TillPage::storeId() const {
  const auto& session = s_.shared.sessionProvider.value();
  if (!session) return std::nullopt;
  return session->storeId;
}

// Time is taken from the scheduler, the same source that runs the posted work, and cut to whole
// microseconds.
std::chrono::microseconds TillPage::now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(s_.scheduler.now());
}

void TillPage::notice(const QString& text, int ms) { showTillNotice(this, text, ms); }

// Runs an action and logs its failure as, for example, "till pay failed: ..." with the exception's
// text. `name` is kept as a bare pointer until the action ends, so it must be a string literal or
// live as long.
void TillPage::catchAction(const char* name, const std::function<Future<void>()>& run) {
  // An error a screen action leaves unhandled ends here, as a debug line,
  // whether it is thrown at once or fails the action later.
  Future<void> action;
  try {
    // `run` is called before this method returns and is not kept, which is why callers can pass
    // lambdas that capture by reference. A throw is turned into a failed future, so one handler
    // below serves both cases.
    action = run();
  } catch (...) {
    action = Future<void>::error(std::current_exception());
  }
  action.onError([this, name, alive = std::weak_ptr<bool>(state_.alive)](std::exception_ptr error) {
    std::string what = "unknown error";
    try {
      // Rethrowing is how the text is read from an exception pointer. Anything not derived from
      // std::exception keeps "unknown error".
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    s_.logger.debug(std::string("till ") + name + " failed: " + what);
  });
}

// A page outside any route counts as current. With a route, it is current only while that route is
// on top; a route without a navigator gives false.
bool TillPage::routeIsCurrent() const {
  const PosRoute* route = PosNavigator::routeOf(this);
  if (!route) return true;
  const PosNavigator* navigator = PosNavigator::of(this);
  return navigator && navigator->top() == route;
}

// Subscribes the page to the shared holders. The widgets these listeners touch come and go with
// the arrangement, so each listener checks its pointer before use.
void TillPage::watchProviders() {
  std::weak_ptr<bool> alive = state_.alive;
  bindToLifetime(this, s_.menus.pendingTillMenuProvider.listen([this, alive](const std::optional<TillMenu>& entry) {
    if (!entry) return;
    s_.scheduler.post([this, alive] {
      if (!alive.lock()) return;
      // The value is read again because it may have changed since the post. With two entries set
      // in quick succession, the first post takes the newer one and the second finds none.
      const auto pending = s_.menus.pendingTillMenuProvider.value();
      if (!pending) return;
      // Cleared before the entry runs, so one request runs once. Clearing may call the listener
      // again, which then returns at its first test.
      s_.menus.pendingTillMenuProvider.set(std::nullopt);
      runTillMenu(*pending);
    });
  }));
  bindToLifetime(this, s_.shared.shopServicesOverlayOpenProvider.listen([this, alive](bool open) {
    showShopServices(open);
    if (open) return;
    // Focus goes back to the scan field in a later step, once the closing of the overlay has run
    // its course.
    s_.scheduler.post([this, alive] {
      if (alive.lock()) focusForScanner();
    });
  }));
  bindToLifetime(this, s_.shared.tillFlashMessageProvider.listen([this](const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    notice(qs(*text), 5000);
    // The message is used up once shown, so setting the same text again counts as a new message.
    // The test above stops the empty value set here from showing a notice.
    s_.shared.tillFlashMessageProvider.set(std::nullopt);
  }));
  bindToLifetime(this, s_.shared.sessionProvider.listen([this, alive](const auto& session) {
    if (!session) {
      // The session is checked again when the post runs, so a session that has come back in the
      // meantime keeps the page from leaving for the login.
      s_.scheduler.post([this, alive] {
        if (alive.lock() && !s_.shared.sessionProvider.value() && s_.go) s_.go("/login");
      });
    }
    // Forced, because a change from one session to another can leave every measured size the same
    // while the shop name, staff name and rail entries differ.
    rebuildLayout(true);
  }));
  bindToLifetime(this, s_.stores.cart.listen([this](const CartState& cart) {
    if (cartBar_) cartBar_->setCart(cart);
  }));
  bindToLifetime(this, s_.shared.catalog.categoriesProvider.listen([this](const auto&) {
    if (strip_) strip_->rebuild();
  }));
  bindToLifetime(this, s_.shared.catalog.catalogRevisionProvider.listen([this](int64_t) {
    if (strip_) strip_->rebuild();
  }));
  bindToLifetime(this, s_.stores.permissions.listen([this](const auto&) { refreshRail(); }));
  // The store is looked up once here; if there is none at this point, the rail gets no shift
  // listener.
  if (ShiftStore* shifts = shiftStore()) {
    // The shift entry's label follows the store; other changes leave the rail.
    bindToLifetime(this, shifts->listen([this] {
      if (shiftIsOpen() != railShowsOpenShift_) refreshRail();
    }));
  }
}

ShiftStore* TillPage::shiftStore() const {
  // Without the record stores' cloud there is no store: the till reads as
  // having no shift.
  try {
    // Only std::logic_error is taken as the absence of a store; other exceptions pass on to the
    // caller.
    return &s_.stores.shifts();
  } catch (const std::logic_error&) {
    return nullptr;
  }
}

bool TillPage::shiftIsOpen() const {
  ShiftStore* shifts = shiftStore();
  return shifts && shifts->active().has_value();
}

// The content and the overlay are placed by hand and not by a layout, so both must be given the
// page's new size here.
void TillPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
  if (servicesOverlay_) servicesOverlay_->setGeometry(rect());
}

// Opening while open and closing while closed change nothing. On closing, the pointer is cleared
// although the old overlay is deleted later, so an opening right afterwards creates a new one.
void TillPage::showShopServices(bool open) {
  if (!open) {
    // Later: the overlay's own button may be what closed it.
    if (servicesOverlay_) {
      servicesOverlay_->hide();
      servicesOverlay_->deleteLater();
    }
    servicesOverlay_ = nullptr;
    return;
  }
  if (servicesOverlay_) return;
  servicesOverlay_ = new ShopServicesOverlay(shopServices_, this);
  servicesOverlay_->setGeometry(rect());
  servicesOverlay_->show();
  servicesOverlay_->raise();
}

// Replaces the content when the arrangement, one of the compared sizes or the session calls for
// it; otherwise the widgets stay. `force` skips the comparison for changes that the sizes do not
// show.
void TillPage::rebuildLayout(bool force) {
  const WindowMetrics metrics = WindowMetricsSource::at(this);
  const TillPageLayout next = TillPageLayout::of(metrics);
  const bool signedIn = s_.shared.sessionProvider.value().has_value();
  const bool same = !force && content_ && builtKind_ == next.kind && layout_.wide == next.wide &&
                    layout_.bottomNavigation == next.bottomNavigation && layout_.headerHeight == next.headerHeight &&
                    layout_.cartWidth == next.cartWidth && signedIn;
  // Stored even when nothing is rebuilt, so the fields left out of the comparison are current for
  // later readers such as `refreshRail`.
  layout_ = next;
  if (same) return;
  // Read before the field is moved and hidden, since that takes its focus away; the end of the
  // method gives it back.
  const bool hadFocus = state_.field->hasFocus();
  // The search field outlives every arrangement.
  state_.field->setParent(this);
  state_.field->hide();
  // The old content goes only now that the field has been moved to the page, because a field still
  // inside would be deleted along with it. Deletion waits for the event loop, as a button in this
  // content may have caused the rebuild.
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  if (!signedIn) {
    // Without a session the page shows nothing until it leaves for "/login".
    builtKind_.reset();
    content_ = new QWidget(this);
    content_->setGeometry(rect());
    content_->show();
    return;
  }
  builtKind_ = next.kind;
  content_ = next.kind == TillLayoutKind::desktop ? buildDesktop() : buildPhone(next.kind == TillLayoutKind::compact);
  content_->setParent(this);
  content_->setGeometry(rect());
  content_->show();
  // The new content was added after the overlay and would cover it.
  if (servicesOverlay_) servicesOverlay_->raise();
  if (hadFocus) state_.field->setFocus();
}

// A tap closes the services overlay, goes to the till and then focuses the scan field. The page is
// tested after the navigation, because that step may have removed it.
QWidget* TillPage::buildShopLogo(int size, double radius, int iconSize) {
  std::weak_ptr<bool> alive = state_.alive;
  return new ShopHomeLogo(
      shopLogoSource(s_.shared.sessionProvider, s_.shared.shopSettingsProvider),
      [this, alive] {
        s_.shared.shopServicesOverlayOpenProvider.set(false);
        if (s_.go) s_.go("/till");
        if (alive.lock()) focusForScanner();
      },
      size, radius, iconSize);
}

// Takes its sizes from `layout_`, so `layout_` must be set before the header is built.
QWidget* TillPage::buildHeaderTools() {
  auto* tools = new QWidget;
  tools->setObjectName("sale_header_tools");
  auto* row = new QHBoxLayout(tools);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const int size = int(layout_.toolSize);
  const int iconSize = int(layout_.toolIcon);
  const TillHeaderServices& header = s_.header;
  row->addWidget(
      new StatusHeaderButton(s_.scheduler, s_.shared, s_.stores.sales, header.devices, s_.push, size, iconSize));
  row->addWidget(new CustomerDisplayHeaderButton(
      s_.scheduler, s_.logger, s_.stores.displayLauncher, [this] { return toggleCustomerDisplay(); }, size, iconSize));
  auto* history = new TillPaintedButton(
      "receipt_long", "",
      {.look = TillPaintedButton::Look::translucent, .radius = 10, .iconSize = int(layout_.toolIcon)});
  history->setObjectName("sale_header_sales_history");
  history->setToolTip("ประวัติการขาย");
  history->setFixedSize(size, size);
  // Without this, a tap would take the focus from the search field, where scanned codes arrive.
  history->setFocusPolicy(Qt::NoFocus);
  connect(history, &QAbstractButton::clicked, this, [this] {
    catchAction("sales history", [&] { return TillPageOpeners::run(s_.openers.salesHistory, this); });
  });
  row->addWidget(history);
  row->addWidget(new SyncHeaderButton(
      s_.scheduler, s_.shared, s_.stores.sales, s_.logger, [this] { return syncShop(); }, size, iconSize));
  return tools;
}

// Needs a session, which it reads without a test; `rebuildLayout` returns before this point when
// there is none.
QWidget* TillPage::buildDesktopHeader() {
  const auto& session = *s_.shared.sessionProvider.value();
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildShopLogo(int(layout_.logoSize), 16, 24));
  layout->addSpacing(16);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  auto* title = new ElidedLabel(qs(activeShopHeaderName(s_.shared.shopSettingsProvider.value(), session)), 1);
  title->setObjectName("sale_header_shop_name");
  title->setFont(posFont(22, 800));
  title->setTextColor(Qt::white);
  auto* subtitle = new TillShiftSubtitle(shiftStore(), versionLine());
  subtitle->setFont(posFont(12, 500));
  subtitle->setTextColor(QColor(255, 255, 255, 220));
  titles->addStretch(1);
  titles->addWidget(title);
  titles->addWidget(subtitle);
  titles->addStretch(1);
  layout->addLayout(titles, 1);
  layout->addWidget(buildHeaderTools());
  auto* bar = new PosGradientSurface(
      row, QMargins(int(layout_.headerPadH), int(layout_.headerPadV), int(layout_.headerPadH), int(layout_.headerPadV)),
      0, brandStops());
  bar->setObjectName("sale_header_red_bar");
  bar->setFixedHeight(int(std::round(layout_.headerHeight)));
  return bar;
}

QWidget* TillPage::buildPhoneHeader() {
  const auto& session = *s_.shared.sessionProvider.value();
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(buildShopLogo(38, 12, 22));
  std::string name = activeShopHeaderName(s_.shared.shopSettingsProvider.value(), session);
  // A shop without a header name falls back to the store name in the session.
  if (name.empty()) name = session.storeName;
  auto* titleButton = new QWidget;
  titleButton->setObjectName("sale_header_shop_management");
  titleButton->setToolTip("จัดการร้าน");
  titleButton->setAccessibleName("จัดการร้าน");
  titleButton->setMinimumHeight(44);
  titleButton->setCursor(Qt::PointingHandCursor);
  auto* titles = new QVBoxLayout(titleButton);
  titles->setContentsMargins(0, 0, 0, 0);
  titles->setSpacing(0);
  auto* title = new ElidedLabel(qs(name), 1);
  title->setFont(posFont(17, 800));
  title->setTextColor(Qt::white);
  auto* subtitle = new ElidedLabel(qs(session.staffName) + " · " + versionLine(), 1);
  subtitle->setFont(posFont(12, 500));
  subtitle->setTextColor(QColor(255, 255, 255, 220));
  titles->addWidget(title);
  titles->addWidget(subtitle);
  // A plain widget has no clicked signal, so the page filters its events, and the property marks
  // this widget for the filter.
  titleButton->installEventFilter(this);
  titleButton->setProperty("tillOpensSettings", true);
  layout->addWidget(titleButton, 1);
  layout->addWidget(buildHeaderTools());
  auto* bar = new PosGradientSurface(row, QMargins(12, 8, 12, 8), 0, brandStops());
  bar->setObjectName("mobile_modern_header");
  return bar;
}

QWidget* TillPage::buildSearchBlock() {
  std::weak_ptr<bool> alive = state_.alive;
  TillSearchRowActions actions{
      .fieldTap = [this] { onSearchFieldTap(); },
      .clear =
          [this] {
            clearQuery();
            // After clearing, a user who was typing stays in the field to type on; otherwise the
            // field goes back to waiting for the scanner.
            if (state_.typingMode) {
              onSearchFieldTap();
            } else {
              focusForScanner();
            }
          },
      .scan = [this] { catchAction("camera scan", [&] { return onScanChipTap(); }); },
      .textChanged = [this](const QString& text) { onQueryChanged(text); },
      .submit = [this](const QString& text) { onQuerySubmit(text); },
      .customPrice = [this] { catchAction("custom price", [&] { return openCustomPrice(); }); },
  };
  auto* row = new TillSearchRow(s_.assets, state_.field, actions);
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(12, 0, 12, 4);
  layout->addWidget(row);
  return block;
}

// The prompt counts from 1 and the shelf from 0: index 2 is offered as 3, and an answer of 5 moves
// the category to index 4. The id is copied because `category` may be gone when the answer comes;
// a cancelled prompt moves nothing.
void TillPage::askCategoryPosition(const Category& category, int index, int total) {
  std::weak_ptr<bool> alive = state_.alive;
  const std::string id = category.id;
  promptTillMovePosition(this, index + 1, total, "ย้ายหมวดหมู่ \"" + qs(category.name) + "\"",
                         [this](const QString& text, int ms) { notice(text, ms); })
      .then([this, alive, id](const std::optional<int>& position) {
        if (position && alive.lock()) s_.shelf.moveCategoryToIndex(id, *position - 1);
      });
}

QWidget* TillPage::buildCategoryStrip() {
  auto* strip = new TillCategoryStrip(
      s_.shelf, [this](const Category& c, int index, int total) { askCategoryPosition(c, index, total); });
  strip_ = strip;
  return strip;
}

// `lead` is a widget handed to the shelf, holding the header, search and categories on the compact
// layout and null elsewhere. The shelf is also kept in `shelf_` for the page's later use.
QWidget* TillPage::buildShelf(bool compact, QWidget* lead) {
  std::weak_ptr<bool> alive = state_.alive;
  TillCardActions actions{
      .add =
          [this](const Product& product) {
            // Adding ends at once, so it returns a finished future; the wrapper is there to log an
            // exception thrown by the cart.
            catchAction("add", [&] {
              cart().addProduct(product);
              return Future<void>::done();
            });
          },
      .edit =
          [this](const Product& product) {
            const auto& session = s_.shared.sessionProvider.value();
            // The card's product may be out of date, so the current one is looked up by id. The
            // tap does nothing if it has left the catalogue, belongs to another store, or the
            // staff member lacks the products permission.
            const Product* current = s_.shared.catalog.catalogIndexProvider().byId(product.id);
            if (!session || !current || current->storeId != session->storeId ||
                !s_.stores.permissions.value().contains(StaffPermission::products) || !s_.openers.productEdit) {
              return;
            }
            catchAction("product edit", [&] { return s_.openers.productEdit(this, *current); });
          },
      .editPosition =
          [this, alive](const Product& product, int index, int length) {
            const std::string id = product.id;
            promptTillMovePosition(this, index + 1, length, "ย้าย \"" + qs(product.name) + "\"",
                                   [this](const QString& text, int ms) { notice(text, ms); })
                .then([this, alive, id](const std::optional<int>& position) {
                  if (position && alive.lock()) s_.shelf.moveShelfProductToIndex(id, *position - 1);
                });
          },
      .moveBy = [this](const std::string& id, int delta) { s_.shelf.moveShelfProductByDelta(id, delta); },
      .preview = [this](const QString& address) { previewPhoto(address); },
  };
  auto* shelf = new TillShelf({.shelf = s_.shelf,
                               .catalog = s_.shared.catalog,
                               .wholesaleMode = s_.shared.wholesaleModeProvider,
                               .session = s_.shared.sessionProvider,
                               .permissions = s_.stores.permissions,
                               .openSizes = s_.stores.shelfSizes,
                               .actions = actions,
                               .notice = [this](const QString& text, int ms) { notice(text, ms); }},
                              compact, lead);
  shelf_ = shelf;
  return shelf;
}

// Fills the new bar from the present cart straight away, then keeps it in `cartBar_`, through
// which the cart listener passes later changes.
QWidget* TillPage::buildCartArea(bool dense) {
  auto* bar = new TillCartBar([this] { openCartSheet(); }, dense);
  bar->setCart(cart().state());
  cartBar_ = bar;
  return bar;
}

QWidget* TillPage::buildRail() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName("till_rail");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Entries scroll by wheel or drag; a bar would take the narrow rail's room.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setFixedWidth(int(layout_.railWidth));
  // Must be set before `refreshRail`, which finds the scroll area through this pointer and returns
  // without it.
  rail_ = scroll;
  refreshRail();
  return scroll;
}

// Builds a complete new column of buttons and then swaps it in. It returns early without a rail,
// as on the phone layouts, or without a session, so the listeners can call it at any time.
void TillPage::refreshRail() {
  auto* scroll = qobject_cast<QScrollArea*>(rail_.data());
  const auto id = storeId();
  if (!scroll || !id) return;
  auto* items = new QWidget;
  auto* column = new QVBoxLayout(items);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(8);
  const bool products = s_.stores.permissions.value().contains(StaffPermission::products);
  // Remembers the state the label is drawn from; the shift listener compares against it and
  // redraws only when it differs.
  railShowsOpenShift_ = shiftIsOpen();
  auto item = [&](const std::string& key, const std::string& icon, const QString& label, bool selected) {
    auto* button =
        new TillPaintedButton(icon, label,
                              {.look = selected ? TillPaintedButton::Look::brandFill : TillPaintedButton::Look::white,
                               .radius = 14,
                               .iconSize = 24,
                               .fontSize = layout_.wide ? 12 : 11,
                               .stacked = true,
                               .maxLines = 2});
    button->setObjectName(qs(key));
    // At most 76 wide, less on a narrow rail: a rail of 80 gives 72, one of 100 gives 76.
    button->setFixedWidth(std::min(76, int(layout_.railWidth) - 8));
    button->setMinimumHeight(54);
    button->setFixedHeight(64);
    button->setFocusPolicy(Qt::NoFocus);
    column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
  };
  for (TillMenu entry : s_.menus.tillMenuOrderProvider.of(*id).order.value()) {
    // Price tags need the products permission. The permission listener calls this method again, so
    // the entry appears or goes when that changes.
    if (entry == TillMenu::priceTags && !products) continue;
    QString label = qs(tillMenuLabel(entry));
    if (entry == TillMenu::shift) label = railShowsOpenShift_ ? "ปิดกะ" : "เปิดกะ";
    auto* button = item("till_menu_" + toName(entry), tillMenuIcon(entry), label, entry == TillMenu::sale);
    connect(button, &QAbstractButton::clicked, this, [this, entry] { runTillMenu(entry); });
  }
  auto* edit = item("till_edit_menu", "tune", "จัดเมนู", false);
  connect(edit, &QAbstractButton::clicked, this,
          [this] { catchAction("menu editor", [&] { return editTillMenu(); }); });
  column->addStretch(1);
  // `setWidget` would delete the old column at once. It is taken out first and deleted later,
  // because a click on one of its buttons may have led here.
  if (QWidget* old = scroll->takeWidget()) old->deleteLater();
  scroll->setWidget(items);
}

QWidget* TillPage::buildMobileNavigation() {
  auto* bar = new QWidget;
  bar->setObjectName("till_mobile_navigation");
  bar->setFixedHeight(62);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  struct Destination {
    const char* icon;
    const char* label;
  };
  const Destination destinations[] = {
      {"grid_view", "ขายสินค้า"}, {"shopping_cart", "ตะกร้า"}, {"receipt_long", "ประวัติ"}, {"storefront", "จัดการร้าน"}};
  for (int i = 0; i < 4; ++i) {
    auto* button =
        new TillPaintedButton(destinations[i].icon, destinations[i].label,
                              {.look = i == 0 ? TillPaintedButton::Look::brandFill : TillPaintedButton::Look::ghost,
                               .radius = 14,
                               .iconSize = 22,
                               .fontSize = 12,
                               .stacked = true});
    button->setObjectName(QString("till_mobile_navigation_%1").arg(i));
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button, 1);
    connect(button, &QAbstractButton::clicked, this, [this, i] {
      // The first entry is the page already on view, so it only returns the focus to the scan
      // field. The last, index 3, falls to the default.
      switch (i) {
        case 0:
          focusForScanner();
          break;
        case 1:
          openCartSheet();
          break;
        case 2:
          catchAction("sales history", [&] { return TillPageOpeners::run(s_.openers.salesHistory, this); });
          break;
        default:
          openTillSettings();
      }
    });
  }
  return bar;
}

// Puts the header over the rail and shelf on the left and the cart panel at full height on the
// right. The shelf takes the spare height and the left side the spare width, while the panel keeps
// its fixed width.
QWidget* TillPage::buildDesktop() {
  auto* page = new QWidget;
  auto* root = new QHBoxLayout(page);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  left->addWidget(buildDesktopHeader());
  auto* below = new QHBoxLayout;
  below->setSpacing(0);
  below->addWidget(buildRail());
  auto* railBorder = new QFrame;
  railBorder->setFrameShape(QFrame::VLine);
  below->addWidget(railBorder);
  auto* main = new QWidget;
  main->setAutoFillBackground(true);
  QPalette grey = main->palette();
  grey.setColor(QPalette::Window, pos_colors::color(pos_colors::kPage));
  main->setPalette(grey);
  auto* column = new QVBoxLayout(main);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildSearchBlock());
  column->addWidget(buildCategoryStrip());
  column->addSpacing(int(layout_.shelfGap));
  column->addWidget(buildShelf(false, nullptr), 1);
  below->addWidget(main, 1);
  left->addLayout(below, 1);
  root->addLayout(left, 1);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::VLine);
  root->addWidget(divider);
  std::weak_ptr<bool> alive = state_.alive;
  // Payment returns a future and goes through `catchAction`; holding a bill and showing the held
  // ones are plain calls.
  auto* panel = new TillCartPanel(cartPanelSources(), s_.openers,
                                  {.pay = [this] { catchAction("pay", [&] { return openPay(); }); },
                                   .hold = [this] { hold(); },
                                   .showHeld = [this] { showHeld(); },
                                   .preview = [this](const QString& address) { previewPhoto(address); }},
                                  layout_.headerHeight);
  panel->setFixedWidth(int(std::round(layout_.cartWidth)));
  root->addWidget(panel);
  // The previous phone layout's bar may still await deletion, so it is dropped here to stop the
  // cart listener from updating it.
  cartBar_ = nullptr;
  return page;
}

// On the compact layout the header, search and categories are handed to the shelf as its lead, and
// only the cart bar stays outside. That branch returns early, so the bottom navigation appears
// only on the other phone layout, and there only when the metrics ask for it.
QWidget* TillPage::buildPhone(bool compact) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // There is no rail here; a desktop rail still awaiting deletion must not be refreshed.
  rail_ = nullptr;
  if (compact) {
    auto* lead = new QWidget;
    auto* leadColumn = new QVBoxLayout(lead);
    leadColumn->setContentsMargins(0, 0, 0, 0);
    leadColumn->setSpacing(0);
    leadColumn->addWidget(buildPhoneHeader());
    leadColumn->addSpacing(8);
    leadColumn->addWidget(buildSearchBlock());
    leadColumn->addWidget(buildCategoryStrip());
    column->addWidget(buildShelf(true, lead), 1);
    column->addWidget(buildCartArea(true));
    return page;
  }
  column->addWidget(buildPhoneHeader());
  column->addSpacing(8);
  column->addWidget(buildSearchBlock());
  column->addWidget(buildCategoryStrip());
  column->addSpacing(8);
  column->addWidget(buildShelf(false, nullptr), 1);
  column->addWidget(buildCartArea(false));
  if (layout_.bottomNavigation) column->addWidget(buildMobileNavigation());
  return page;
}

}  // namespace tamberlo
