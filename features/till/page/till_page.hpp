#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/catalog/category.hpp"
#include "domain/models/sale/held_bill.hpp"
#include "features/till/counter_services/shop_services_overlay.hpp"
#include "features/till/page/till_cart_panel.hpp"
#include "features/till/page/till_page_keys.hpp"
#include "features/till/page/till_page_lifecycle.hpp"
#include "features/till/page/till_page_scans.hpp"
#include "features/till/page/till_page_services.hpp"
#include "features/till/page/till_page_state.hpp"
#include "features/till/parts/till_display_feed.hpp"
#include "features/till/parts/till_page_layout.hpp"
#include "features/till/scan/till_scan_keys.hpp"
#include "features/till/shelf/till_category_strip.hpp"
#include "features/till/shelf/till_shelf.hpp"
#include "platform/async/scheduler.hpp"
#include "services/bridge/customer_display_window_opener.hpp"
#include "services/settings/till_menu.hpp"

class QKeyEvent;

namespace tamberlo {

class ShiftStore;
class TillSearchField;
class TillController;

// The checkout screen of "/till". It owns the search field, which is also
// the keyboard-wedge scanner's input, takes the keys through the
// application's key filter, lays itself out by the size of its pane and drives the till
// controller; other subsystems' screens come through the openers.
class TillPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kQueryDebounce{180};

  explicit TillPage(TillPageServices services, QWidget* parent = nullptr);
  ~TillPage() override;

  TillSearchField* searchField() const { return state_.field; }
  bool typingMode() const { return state_.typingMode; }
  int focusGeneration() const { return focusGeneration_; }
  TillLayoutKind layoutKind() const { return layout_.kind; }
  const TillPageLayout& pageLayout() const { return layout_; }
  TillShelf* shelf() const { return shelf_; }
  ShopServicesOverlay* shopServicesOverlay() const { return servicesOverlay_; }

  // The page's operations, as its keys, buttons and rail call them.
  void focusForScanner();
  void restoreScannerFocusIfIdle();
  void onSearchFieldTap();
  void onQueryChanged(const QString& text);
  void onQuerySubmit(const QString& text);
  void clearQuery();
  Future<void> handleScanCode(std::string code);
  Future<void> openPay();
  void hold();
  void showHeld();
  // A product photo large, from a card or a cart line.
  void previewPhoto(const QString& address);
  void openCalculator();
  Future<void> openThaiHelpCalculator();
  void showShortcutsHelp();
  Future<void> openCashDrawer();
  void openTillSettings();
  Future<void> openCustomPrice();
  void runTillMenu(TillMenu entry);
  Future<void> editTillMenu();
  Future<void> openCustomerDisplay();
  // The header's press: an open display closes, a closed one opens.
  Future<void> toggleCustomerDisplay();
  void openCartSheet();
  Future<void> onScanChipTap();
  Future<void> onTillWake();
  // The header's sync button: one sync, then its details when incomplete.
  Future<void> syncShop();

  // What the keys, scans and life of the page share with it.
  bool routeIsCurrent() const;
  void notice(const QString& text, int ms = 4000);
  // Ends an action's unhandled error as a debug line.
  void catchAction(const char* name, const std::function<Future<void>()>& run);
  std::optional<std::string> storeId() const;
  std::chrono::microseconds now() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void watchProviders();
  TillController& cart() const;
  TillDisplayFeed displayFeed() const;
  TillCartPanelSources cartPanelSources() const;

  void rebuildLayout(bool force = false);
  QWidget* buildDesktop();
  QWidget* buildPhone(bool compact);
  QWidget* buildSearchBlock();
  QWidget* buildCategoryStrip();
  QWidget* buildShelf(bool compact, QWidget* lead);
  QWidget* buildCartArea(bool dense);
  QWidget* buildDesktopHeader();
  QWidget* buildPhoneHeader();
  QWidget* buildRail();
  QWidget* buildMobileNavigation();
  QWidget* buildHeaderTools();
  QWidget* buildShopLogo(int size, double radius, int iconSize);
  void refreshRail();
  ShiftStore* shiftStore() const;
  bool shiftIsOpen() const;
  void askCategoryPosition(const Category& category, int index, int total);
  void pushHeldBill(const HeldBill& bill);
  void pushWelcomeIfNeeded();
  void restoreCartOnDisplay();
  void showShopServices(bool open);

  TillPageServices s_;
  TillPageState state_;
  int focusGeneration_ = 0;
  bool displayOpening_ = false;
  TillPageLayout layout_;
  std::optional<TillLayoutKind> builtKind_;
  QPointer<QWidget> content_;
  QPointer<TillShelf> shelf_;
  QPointer<TillCategoryStrip> strip_;
  QPointer<QWidget> rail_;
  bool railShowsOpenShift_ = false;
  QPointer<TillCartBar> cartBar_;
  CustomerDisplayWindowOpener displayWindow_;
  ShopServicesContext shopServices_;
  QPointer<ShopServicesOverlay> servicesOverlay_;
  // The keyboard, the scans and the page's life, each over the page's state.
  TillPageKeys keys_{*this, state_, s_};
  TillPageScans scans_{*this, state_, s_};
  TillPageLifecycle lifecycle_{*this, state_, s_};
};

}  // namespace tamberlo
