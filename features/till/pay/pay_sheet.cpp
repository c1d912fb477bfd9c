/*
 * Runs the payment page for one bill. Payment input lives in state_, while cart, session and
 * settings are read from the services; view() merges both into one snapshot, and changed() pushes
 * it to the panel and sidebar. Controls call back through actions(), hardware keys arrive through
 * onFilteredKey, and both lead to handlers that alter state_ and then call changed(). rebuild()
 * replaces the widgets when the layout changes, without touching the payment. finishSale() marks
 * the end, after which changed() covers the page with the success card.
 */
#include "features/till/pay/pay_sheet.hpp"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_text.hpp"
#include "core/format/display_money.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/pay/pay_main_panel.hpp"
#include "features/till/pay/pay_order_sidebar.hpp"
#include "features/till/pay/pay_sheet_channels.hpp"
#include "features/till/pay/pay_sheet_cover.hpp"
#include "features/till/pay/pay_sheet_display.hpp"
#include "features/till/pay/pay_success_card.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_keyboard_navigator_observer.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kFadeSteps = 6;

}  // namespace

// A name or phone made only of spaces counts as no member.
bool PaySheetView::hasMember() const {
  return (memberName && !isBlank(*memberName)) || (memberPhone && !isBlank(*memberPhone));
}

// Joins the trimmed name, phone and points, skipping empty parts: "Ann", no phone and 120 points
// give "Ann · แต้ม 120". Points alone still give a label, even though hasMember() is then false.
std::string PaySheetView::memberLabel() const {
  std::vector<std::string> parts;
  for (const auto* text : {&memberName, &memberPhone}) {
    const std::string trimmed = *text ? trimWhitespace(**text) : std::string();
    if (!trimmed.empty()) parts.push_back(trimmed);
  }
  if (memberPoints) parts.push_back("แต้ม " + std::to_string(*memberPoints));
  std::string label;
  for (const auto& part : parts) label += (label.empty() ? "" : " · ") + part;
  return label;
}

PaySheet::PaySheet(PaySheetServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
  setObjectName("pay_sheet");
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, pos_colors::color(pos_colors::kPage));
  setPalette(palette);

  // Only the starting value comes from the shop's settings; a later settings change redraws the
  // page but keeps the cashier's choice for this bill.
  state_.printQrOnSlip = services_.shared.shopSettingsProvider.value().printPromptPayOnSlip;
  services_.keys.take(this, [this](QObject* watched, QKeyEvent* key) { return onFilteredKey(watched, key); });
  qrFlags_ = qr_.refreshTransferQrFlag();

  // Remembered before listening, so that session events for the same shop can be told from a real
  // change of shop, which discards the payment.
  watchedShopId_ = shopId();
  sessionWatch_ = services_.shared.sessionProvider.listen([this](const auto&) {
    if (shopId() != watchedShopId_) onShopChanged();
  });
  cartWatch_ = services_.cart.listen([this](const CartState&) { changed(); });
  settingsWatch_ = services_.shared.shopSettingsProvider.listen([this](const ShopSettings&) { changed(); });
  rebuild();
}

// Clearing the alive flag first turns callbacks still waiting in the scheduler into no-ops: they
// hold their own copy of the flag and test it before touching the sheet. The key filter is
// released under the same owner it was taken with.
PaySheet::~PaySheet() {
  *state_.alive = false;
  speech_.cancel();
  services_.keys.release(this);
}

// ---- state -----------------------------------------------------------------

std::string PaySheet::shopId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : std::string();
}

bool PaySheet::isOwner() const { return services_.isShopOwner.value(); }

// Read live from the cart and the delivery fee, so a cart of 180 with a fee of 20 gives 200. Once
// a sale is settled, view() uses the stored total instead.
double PaySheet::billTotal() const {
  return services_.cart.state().displayTotal() + services_.shared.deliveryFeeProvider.value();
}

std::vector<PaymentChannel> PaySheet::enabledChannels() const {
  return pay_channels::enabledChannels(services_.shared.sessionProvider.value(),
                                       services_.shared.shopSettingsProvider.value(), state_.merchantQrPayloads);
}

PaymentChannel PaySheet::currentChannel() const { return pay_channels::selected(enabledChannels(), state_.channelId); }

// Once settled, the view shows the stored cart and total, so a change to the live cart can't alter
// the bill on screen. The view points at the cart instead of copying it, so use it at once and
// don't keep it.
PaySheetView PaySheet::view() const {
  const CartState& cart = state_.settledCart ? *state_.settledCart : services_.cart.state();
  PaySheetView v;
  v.phone = layout_.arrangement == PayArrangement::phone;
  v.cart = &cart;
  v.billTotal = state_.settledCart ? state_.settledTotal : billTotal();
  v.receivedText = PaySheetEntry::paidDisplay(state_.entry.text());
  v.channels = enabledChannels();
  v.channel = pay_channels::selected(v.channels, state_.channelId);
  v.message = state_.message;
  v.busy = state_.busy;
  v.done = state_.done;
  // The sums are compared in satang and turned back into baht only for the view, which keeps
  // rounding out of the decision whether the bill is covered.
  const auto cover = PaySheetCover::of(v.billTotal, pay_split::tenderedSatang(state_.tenders), state_.entry.satang());
  // Held false while busy, whatever the amounts say.
  v.covered = !state_.busy && cover.covered();
  v.paid = state_.entry.paid();
  v.paidTotal = satangToBaht(cover.taken);
  v.remaining = satangToBaht(cover.shortfall());
  v.change = satangToBaht(cover.change());
  v.hasInput = !state_.entry.empty() || !state_.tenders.empty();
  v.tenderLines = state_.tenders;
  // Counted before the amount being typed is appended as a line of its own. Two committed tenders
  // plus a typed 50 give three lines and a count of 2, so lines from that index on aren't
  // committed yet.
  v.committedCount = static_cast<int>(state_.tenders.size());
  if (state_.entry.satang() > 0) v.tenderLines.push_back({v.channel, state_.entry.satang()});
  v.promptPayId = services_.shared.shopSettingsProvider.value().promptPayId;
  v.printQrOnSlip = state_.printQrOnSlip;
  v.qrReady = qr_.imageQrReady() || qr_.merchantQr();
  v.memberName = cart.memberName;
  v.memberPhone = cart.memberPhone;
  v.memberPoints = pay_display::resolvedMemberPoints(cart, services_.shared.membersProvider.value());
  v.memberRecord = pay_split::cartMember(splitContext()) != nullptr;
  v.printingCard = state_.printingCard;
  return v;
}

// Redraws from a fresh view and is called after each state change here. Before the first rebuild()
// there is no content and it returns. When the sale is done it also builds the success overlay,
// once, since overlay_ then stays set.
void PaySheet::changed() {
  if (!content_) return;
  const PaySheetView v = view();
  if (panel_) panel_->show(v);
  if (sidebar_) sidebar_->show(v);
  if (state_.done && !overlay_) {
    overlay_ = new QWidget(this);
    overlay_->setObjectName("pay_success_overlay");
    overlay_->setAutoFillBackground(true);
    QPalette scrim = overlay_->palette();
    scrim.setColor(QPalette::Window, QColor(0, 0, 0, 71));
    overlay_->setPalette(scrim);
    success_ = new PaySuccessCard(
        state_.receiptNo, state_.change, [this] { closePay(); }, overlay_);
    overlay_->setGeometry(rect());
    success_->place(overlay_->rect());
    overlay_->show();
    overlay_->raise();
    // The page below the overlay stops taking mouse input, so its controls can't be clicked after
    // the sale. Keys aren't covered by this attribute.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_ = new QGraphicsOpacityEffect(content_);
    fade_->setOpacity(1.0);
    content_->setGraphicsEffect(fade_);
    // The fade runs on the loop's clock, so tests see it on virtual time.
    for (int step = 1; step <= kFadeSteps; ++step) {
      // Each step is a separate timer on a straight line from 1.0 to kDoneOpacity. Step 3 of 6
      // fires after 90 ms with 1 - 0.58 * 3 / 6 = 0.71, and the last after 180 ms with 0.42.
      const double opacity = 1.0 - (1.0 - kDoneOpacity) * step / kFadeSteps;
      services_.scheduler.after(kFadeDuration * step / kFadeSteps, [this, alive = state_.alive, opacity] {
        if (*alive && fade_) fade_->setOpacity(opacity);
      });
    }
    success_->focusNext();
  }
}

void PaySheet::tap() { services_.sound.tap(); }

// Amounts, tenders and QR data belong to the shop they were entered for, so all are dropped and
// the channel returns to cash. The page is redrawn before the new shop's QR flag is requested, and
// the new future replaces the old one behind qrFlagsLoaded().
void PaySheet::onShopChanged() {
  watchedShopId_ = shopId();
  state_.imageQrChannelIds.clear();
  state_.merchantQrPayloads.clear();
  state_.channelId = pay_channels::kCash;
  state_.entry.clear();
  state_.tenders.clear();
  changed();
  qrFlags_ = qr_.refreshTransferQrFlag();
}

// The amount is read now and spoken after kSpeechDelay, unless the sale is finished or the sheet
// is gone by then. Keeping the handle lets the destructor cancel the speech.
void PaySheet::afterFirstFrame() {
  if (state_.done) return;
  setFocus();
  const double amount = billTotal();
  speech_ = services_.scheduler.after(kSpeechDelay, [this, alive = state_.alive, amount] {
    if (*alive && !state_.done) services_.sound.speakAmountDue(amount);
  });
}

void PaySheet::pushIdleAfterSale() {
  services_.customerDisplay.pushLean(pay_display::idle(services_.shared.shopSettingsProvider.value()));
}

void PaySheet::restorePayCustomerDisplay() { pay_display::showBill(services_); }

// The receipt number and change must be set before changed(), because that call builds the success
// card from them and doesn't build it again.
void PaySheet::finishSale(const std::string& receiptNo, double change, std::optional<std::string> message) {
  state_.receiptNo = receiptNo;
  state_.done = true;
  state_.change = change;
  state_.message = std::move(message);
  changed();
  services_.sound.speakPaymentResult(change);
}

void PaySheet::setPrintQrOnSlip(bool on) {
  state_.printQrOnSlip = on;
  changed();
}

// ---- closing ---------------------------------------------------------------

void PaySheet::closePay() {
  tap();
  // Only a finished sale sends the customer display back to idle, and this happens before the pop,
  // while the sheet still exists.
  if (state_.done) pushIdleAfterSale();
  PosNavigator* navigator = PosNavigator::of(this);
  if (navigator && navigator->canPop()) navigator->pop();
}

// A back press that dismisses the on-screen keyboard is used up by that, and focus returns to the
// sheet. The next one closes the page.
void PaySheet::onSystemBack() {
  if (PosKeyboardNavigatorObserver::dismissIfNeeded(this)) {
    setFocus();
    return;
  }
  closePay();
}

// With nested navigators, being on top of the nearest one isn't enough: a route opened on the root
// navigator can still cover the sheet. So the root's top route must also contain this widget.
// False while the sheet isn't in a route.
bool PaySheet::isCurrentRoute() const {
  PosNavigator* navigator = PosNavigator::of(this);
  PosRoute* route = PosNavigator::routeOf(this);
  if (!navigator || !route || navigator->top() != route) return false;
  PosNavigator* root = PosNavigator::rootOf(this);
  if (!root || root == navigator) return true;
  PosRoute* top = root->top();
  return top && top->content() && top->content()->isAncestorOf(this);
}

// ---- frame -----------------------------------------------------------------

PaySheetActions PaySheet::actions() {
  // The handlers capture this, so they may be given only to controls that don't outlive the sheet;
  // here they go to children of content_.
  return PaySheetActions{
      .close = [this] { closePay(); },
      .key = [this](const std::string& key) { appendKey(key); },
      .backspace = [this] { backspace(); },
      .clear = [this] { clearCash(); },
      .exact = [this] { setExact(); },
      .quick = [this](double amount) { addQuick(amount); },
      .confirm = [this] { confirm(); },
      .selectChannel = [this](const PaymentChannel& channel) { selectChannel(channel); },
      .sendPromptPayQr = [this] { openPromptPayQrAgain(); },
      .sendTransferQr = [this] { openTransferQr(); },
      .openSettings = [this] { openEdcSettings(); },
      .setPrintQr = [this](bool on) { setPrintQrOnSlip(on); },
      .removeTender = [this](int index) { removeTender(index); },
      .pickMember = [this] { runGuarded("member picker", pickMember()); },
      .clearMember = [this] { clearMember(); },
      .printMemberCard = [this] { runGuarded("member card print", printSelectedMemberCard()); },
      .showMemberJoinQr = [this] { runGuarded("member join qr", showMemberJoinQr()); },
      .editDiscount = [this] { runGuarded("discount dialog", editDiscount()); },
      .clearDiscount = [this] { clearDiscount(); },
      .editCoupon = [this] { runGuarded("coupon dialog", editCoupon()); },
      .openOrderDetails = [this] { runGuarded("order details", openOrderDetails()); },
  };
}

// Captures the logger and not the sheet, so a failure that arrives after the page has closed can
// still be logged. The text is kept as a bare pointer, so pass a string literal.
void PaySheet::runGuarded(const char* what, Future<void> action) {
  Logger* logger = &services_.logger;
  action.onError([logger, what](std::exception_ptr error) {
    logger->debug(std::string("pay sheet ") + what + " failed: " + errorText(error));
  });
}

// Runs at construction and on each resize. If arrangement, sidebar extent and density are
// unchanged, only the geometry moves; otherwise the widgets are made anew. Typed amounts and
// tenders survive because they live in state_ and changed() shows them again at the end.
void PaySheet::rebuild() {
  QRect inner = rect();
  inner = inner.marginsRemoved(WindowMetricsSource::at(this).safeInsets.toMargins());
  const PaySheetLayout next = PaySheetLayout::of(width(), height(), inner.width(), inner.height());
  if (content_ && next.arrangement == layout_.arrangement && next.sidebarExtent == layout_.sidebarExtent &&
      next.denseSidebar == layout_.denseSidebar) {
    content_->setGeometry(inner);
    return;
  }
  layout_ = next;
  if (content_) {
    // Hidden at once but deleted later from the event loop, so a control whose handler led here
    // isn't destroyed while it is still running.
    content_->hide();
    content_->deleteLater();
  }
  content_ = new QWidget(this);
  const bool phone = layout_.arrangement == PayArrangement::phone;
  panel_ = new PayMainPanel(phone, services_.scheduler, actions(), content_);
  panel_->setObjectName(phone ? "mobile_pay_panel" : "tablet_pay_panel");
  // The phone layout has no sidebar. The pointer must not keep naming the old one, because
  // changed() uses it whenever it isn't null.
  sidebar_ = nullptr;
  const int pad = layout_.padding;
  if (phone) {
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(new PosBackButton([this] { closePay(); }));
    auto* title = new ElidedLabel("รับชำระเงิน", 1);
    PosTextStyle{.color = pos_colors::color(pos_colors::kInk), .pixelSize = 18, .weight = 700}.applyTo(title);
    header->addWidget(title, 1);
    auto* details = makePosButton(PosButtonKind::text, "");
    details->setObjectName("mobile_pay_order_details");
    details->setIcon(materialIcon("receipt_long", pos_colors::color(pos_colors::kBrand), 18));
    connect(details, &QPushButton::clicked, this, [this] { runGuarded("order details", openOrderDetails()); });
    header->addWidget(details);
    column->addLayout(header);
    column->addWidget(panel_, 1);
    panel_->setHeaderCount(details);
  } else {
    sidebar_ = new PayOrderSidebar(layout_.denseSidebar, services_.images,
                                   services_.shared.catalog.catalogIndexProvider(), actions(), content_);
    // The casts give both branches one type, so the shared code below can fill either: side by
    // side when wide, stacked otherwise.
    QBoxLayout* box = layout_.arrangement == PayArrangement::wide ? static_cast<QBoxLayout*>(new QHBoxLayout(content_))
                                                                  : static_cast<QBoxLayout*>(new QVBoxLayout(content_));
    box->setContentsMargins(pad, pad, pad, pad);
    box->setSpacing(layout_.arrangement == PayArrangement::wide ? 14 : 12);
    QWidget* side = sidebar_;
    if (layout_.denseSidebar) {
      // Dense, the card scrolls at a height that keeps its lines usable.
      auto* scroll = new QScrollArea(content_);
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroll->viewport()->setAutoFillBackground(false);
      // The clamp keeps the minimum height between 500 and 1000; a text scale of 1.5 gives 750.
      const double textScale = std::clamp(WindowMetricsSource::at(this).textScale, 1.0, 2.0);
      sidebar_->setMinimumHeight(static_cast<int>(500 * textScale));
      scroll->setWidget(sidebar_);
      // From here the scroll area stands in for the sidebar, so the fixed extent limits the
      // visible window and not the taller card inside it.
      side = scroll;
    }
    if (layout_.arrangement == PayArrangement::wide) {
      side->setFixedWidth(layout_.sidebarExtent);
    } else {
      side->setFixedHeight(layout_.sidebarExtent);
    }
    box->addWidget(side);
    box->addWidget(panel_, 1);
  }
  content_->setGeometry(inner);
  content_->show();
  // The new content was created after the overlay and would lie above it, hiding the success card.
  if (overlay_) overlay_->raise();
  changed();
}

void PaySheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  rebuild();
  if (overlay_) {
    overlay_->setGeometry(rect());
    success_->place(overlay_->rect());
  }
}

// The first paint triggers the opening steps exactly once. They are posted instead of run here, so
// the focus change happens after painting has ended.
void PaySheet::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (framePainted_) return;
  framePainted_ = true;
  services_.scheduler.post([this, alive = state_.alive] {
    if (*alive) afterFirstFrame();
  });
}

// Returning false lets the key travel on to its usual receiver, so a route opened above the sheet
// keeps its own typing.
bool PaySheet::onFilteredKey(QObject* watched, QKeyEvent* key) {
  // A key reaches the window first, then the focused widget: act once.
  if (!state_.keysAttached || !watched->isWidgetType() || !isCurrentRoute()) return false;
  // An open popup (the channel list) takes its own keys.
  if (QApplication::activePopupWidget()) return false;
  return keys_.onHardwareKey(key);
}

}  // namespace tamberlo
