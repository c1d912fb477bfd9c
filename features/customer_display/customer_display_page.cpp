/*
 * Keeps the customer's screen in step with two sources, the bridge's snapshots and the shop
 * settings. A change in either one runs redraw(), which passes the latest snapshot to the header,
 * status panel and sidebar and decides whether the member-join card lies on top. Closing that card
 * does not touch the widgets: it pushes a new cart snapshot to the bridge.
 */
#include "features/customer_display/customer_display_page.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "domain/models/common/record_text.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/customer_display/cart_sidebar.hpp"
#include "features/customer_display/display_colors.hpp"
#include "features/customer_display/header_bar.hpp"
#include "features/customer_display/member_join_qr_card.hpp"
#include "features/customer_display/status_panel.hpp"
#include "platform/codec/base64.hpp"
#include "services/bridge/customer_display_money.hpp"

namespace tamberlo {

CustomerDisplayPage::CustomerDisplayPage(LocalCustomerDisplayBridge& bridge, StateHolder<ShopSettings>& settings,
                                         CustomerDisplayServices services, QWidget* parent)
    : QWidget(parent),
      bridge_(bridge),
      settings_(settings),
      services_(std::move(services)),
      snapshot_(bridge.current()) {
  setObjectName("CustomerDisplayPage");
  // Must precede the header and the status panel, which are built from services_.
  services_.bridge = &bridge_;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new HeaderBar(services_);
  column->addWidget(header_);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  status_ = new StatusPanel(services_);
  sidebar_ = new CartSidebar;
  row->addWidget(status_, 7);
  row->addWidget(sidebar_, 3);
  column->addLayout(row, 1);
  snapshotWatch_ = bridge_.snapshots().listen([this](const CustomerDisplaySnapshot& next) {
    snapshot_ = next;
    redraw();
  });
  settingsWatch_ = settings_.listen([this](const ShopSettings&) { redraw(); });
  // Fills the page from the bridge's current snapshot without waiting for a first change.
  redraw();
}

std::string CustomerDisplayPage::shopNameOf(const CustomerDisplaySnapshot& snapshot, const ShopSettings& settings) {
  // A name of blanks counts as missing, so "  " falls back to the settings while " Cafe " is used
  // as "Cafe".
  const std::string own = trimWhitespace(snapshot.shopName.value_or(""));
  return resolveCustomerDisplayShopName(std::string(), own.empty() ? settings.shopName : own);
}

// A missing logo field means the settings' logo, but a present, empty one means no logo at all.
// Merging the two cases would bring the settings' logo back where the snapshot turns it off.
std::optional<ShopSettings::Bytes> CustomerDisplayPage::logoOf(const CustomerDisplaySnapshot& snapshot,
                                                               const ShopSettings& settings) {
  if (!snapshot.shopLogoB64) return settings.logoBytes;
  if (snapshot.shopLogoB64->empty()) return std::nullopt;
  return base64Decode(snapshot.shopLogoB64->str());
}

void CustomerDisplayPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(kDisplayPageRed));
}

void CustomerDisplayPage::resizeEvent(QResizeEvent*) { fitOverlay(); }

void CustomerDisplayPage::redraw() {
  const ShopSettings& settings = settings_.value();
  const auto logo = logoOf(snapshot_, settings);
  header_->present(shopNameOf(snapshot_, settings), logo, snapshot_.memberChipLabel(), snapshot_.hasMember());
  status_->present(snapshot_, logo, settings.customerDisplayImages);
  sidebar_->present(snapshot_, CustomerDisplayMoney::resolve(snapshot_, settings));
  showOverlay(snapshot_.mode == CustomerDisplayMode::paymentQr && snapshot_.qrChannelId == kMemberJoinChannel);
}

void CustomerDisplayPage::showOverlay(bool shown) {
  const std::string link = snapshot_.promptPayPayload.value_or("");
  // A redraw with the same link keeps the card as it is, so a settings change does not rebuild it.
  if (shown && overlay_ && link == cardLink_) return;
  if (overlay_) {
    // The card's own button may be what led here: let its click finish.
    overlay_->hide();
    overlay_->deleteLater();
    overlay_ = nullptr;
    // The card is a child of the overlay and goes with it, so both pointers are cleared together;
    // fitOverlay() tests only overlay_ before using card_.
    card_ = nullptr;
  }
  if (!shown) return;
  cardLink_ = link;
  overlay_ = new QWidget(this);
  overlay_->setObjectName("member-join-qr-overlay");
  overlay_->setAttribute(Qt::WA_TranslucentBackground);
  auto* centre = new QVBoxLayout(overlay_);
  centre->setContentsMargins(24, 24, 24, 24);
  card_ = new MemberJoinQrCard(link, [this] { closeMemberJoin(); });
  centre->addWidget(card_, 0, Qt::AlignCenter);
  // The overlay is in no layout of the page, so its geometry is set by hand here and on each
  // resize.
  fitOverlay();
  overlay_->show();
  overlay_->raise();
}

void CustomerDisplayPage::fitOverlay() {
  if (!overlay_) return;
  overlay_->setGeometry(rect());
  // 48 is the overlay's 24 px margin on both sides: a page 800 wide gives a card of 440, one 400
  // wide gives 352. The height follows from the chosen width and is capped the same way.
  const int cardWidth = std::min(440, width() - 48);
  card_->setFixedWidth(cardWidth);
  card_->setFixedHeight(std::min(card_->naturalHeight(cardWidth), height() - 48));
}

// Starts from a fresh snapshot and copies only the cart, shop name and member. The QR payload and
// channel are left behind, so a redraw with this snapshot takes the card away.
void CustomerDisplayPage::closeMemberJoin() {
  CustomerDisplaySnapshot cart;
  cart.mode = CustomerDisplayMode::cart;
  cart.lines = snapshot_.lines;
  cart.totalHint = snapshot_.totalHint;
  cart.promoTotal = snapshot_.promoTotal;
  cart.shopName = snapshot_.shopName;
  cart.memberName = snapshot_.memberName;
  cart.memberPhone = snapshot_.memberPhone;
  cart.memberPoints = snapshot_.memberPoints;
  // The promotional total wins over the hint: 90 with a hint of 100 passes 90, and without a
  // promotion 100 is passed.
  bridge_.pushLean(cart.withShopMoney(settings_.value(), snapshot_.promoTotal.value_or(snapshot_.totalHint)));
}

}  // namespace tamberlo
