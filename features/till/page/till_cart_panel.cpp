/*
 * Shows the current cart as a panel and, in TillCartBar, as a single tappable bar. The panel keeps
 * no copy of the sale: changes go to the cart controller or the shared providers, whose listeners
 * call rebuild(), and that fills header, lines and summary from the current state. arrange() is
 * separate and deals only with size, moving the same body and pay row between a tall and a short
 * layout. Callbacks that wait for another page hold a weak pointer to alive_ and check it before
 * touching the panel.
 */
#include "features/till/page/till_cart_panel.hpp"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <algorithm>

#include "core/format/display_money.hpp"
#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/hub/held_bills.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/page/till_cart_header_actions.hpp"
#include "features/till/page/till_cart_panel_figures.hpp"
#include "features/till/parts/till_notice.hpp"
#include "features/till/parts/till_page_layout.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/bridge/customer_display_line.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/settings/shop_settings_hydration.hpp"
#include "ui/controls/till_painted_button.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/images/till_product_thumb.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_gradient_surface.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QString baht(double amount) { return "฿" + qs(formatSlipMoney(amount)); }

constexpr int kLinePriceFontSize = 13;

QString linePriceText(const CartLine& line) { return qs(formatDisplayMoney(line.unitPrice)) + " ×"; }

QLabel* cartLabel(const QString& text, int size, int weight = 400, std::optional<QColor> color = std::nullopt) {
  auto* l = new QLabel(text);
  l->setFont(posFont(size, weight));
  if (color) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, *color);
    l->setPalette(p);
  }
  return l;
}

// An empty icon name also sets the icon size to 0, which is how the text-only hold and clear
// buttons are made; icon must not be null, as its first character is read.
TillPaintedButton* headerButton(const char* icon, const QString& text) {
  return new TillPaintedButton(
      icon, text,
      {.look = TillPaintedButton::Look::translucent, .radius = 12, .iconSize = icon[0] ? 16 : 0, .fontSize = 13});
}

TillPaintedButton* stepButton(const char* icon, const QString& tip) {
  auto* b =
      new TillPaintedButton(icon, "", {.look = TillPaintedButton::Look::whiteOutline, .radius = 10, .iconSize = 16});
  b->setToolTip(tip);
  b->setFixedSize(44, 44);
  return b;
}

// A 52 × 52 white rounded square: the line's photo, else a red cart tile.
// A long press on the photo opens its preview, as on the shelf's cards.
class CartLineThumb : public QWidget {
 public:
  // The choice between photo and tile is made once, here: a source that has no image right after
  // setSource loses its thumb, and the widget paints the tile instead. The long press handler
  // copies preview and source, because both references may end with the constructor call.
  explicit CartLineThumb(const QString& source, const std::function<void(const QString&)>& preview = {},
                         QWidget* parent = nullptr)
      : QWidget(parent) {
    setFixedSize(52, 52);
    if (!source.isEmpty()) {
      thumb_ = new TillProductThumb(QSize(104, 104), TillProductThumb::Fit::contain, this);
      thumb_->setObjectName("cart_line_photo");
      thumb_->setGeometry(rect());
      thumb_->setSource(source, "");
      if (!thumb_->hasImage()) {
        delete thumb_;
        thumb_ = nullptr;
      } else if (preview) {
        connect(thumb_, &TillProductThumb::longPressed, this, [preview, source] { preview(source); });
      }
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    if (thumb_) {
      p.fillPath(shape, Qt::white);
      return;
    }
    p.fillPath(shape, pos_colors::color(pos_colors::kBrand));
    paintMaterialIcon(p, "shopping_cart", QRectF(14, 14, 24, 24), Qt::white);
  }

 private:
  TillProductThumb* thumb_ = nullptr;
};

}  // namespace

// Counts graphemes, not QChars, so a Thai tone mark is not parted from its consonant. Up to four
// are shown whole; with five or more the text is cut after the fourth: "Anna" stays, "Somchai"
// becomes "Somc…". A missing or empty name gives the plain button text.
QString TillCartPanel::customerLabel(const std::optional<std::string>& memberName) {
  if (!memberName || memberName->empty()) return "ลูกค้า";
  const QString name = qs(*memberName);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
  int count = 0;
  int cut = -1;
  while (finder.toNextBoundary() != -1) {
    ++count;
    if (count == 4) cut = finder.position();
  }
  if (count < 5) return name;
  return name.left(cut) + "…";
}

// Creates the lasting parts first, then the subscriptions, then calls arrange() and rebuild().
// body_, payRow_, netTotal_ and pay_ have no place in the panel until arrange() puts them there,
// and rebuild() writes to labels and layouts made above it, so those two calls stay at the end.
TillCartPanel::TillCartPanel(TillCartPanelSources sources, const TillPageOpeners& openers, TillCartPanelActions actions,
                             std::optional<double> headerHeight, QWidget* parent)
    : QWidget(parent),
      sources_(std::move(sources)),
      openers_(openers),
      actions_(std::move(actions)),
      headerHeight_(headerHeight) {
  setObjectName("desktop_cart_panel");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);

  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = buildHeader();
  column->addWidget(header_);
  auto* wholesaleRow = new QWidget;
  auto* wholesaleLayout = new QHBoxLayout(wholesaleRow);
  wholesaleLayout->setContentsMargins(12, 4, 12, 4);
  wholesale_ = new QCheckBox;
  wholesale_->setObjectName("cart_wholesale_toggle");
  wholesaleLayout->addWidget(cartLabel("ใช้ราคาส่ง", 14, 600));
  wholesaleLayout->addStretch(1);
  wholesaleLayout->addWidget(wholesale_);
  column->addWidget(wholesaleRow);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  linesScroll_ = new QScrollArea;
  linesScroll_->setObjectName("cart_lines");
  linesScroll_->setWidgetResizable(true);
  linesScroll_->setFrameShape(QFrame::NoFrame);
  linesScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lines_ = new QWidget;
  new QVBoxLayout(lines_);
  linesScroll_->setWidget(lines_);
  column->addWidget(linesScroll_, 1);
  summaryScroll_ = new QScrollArea;
  summaryScroll_->setObjectName("cart_summary_details");
  summaryScroll_->setWidgetResizable(true);
  summaryScroll_->setFrameShape(QFrame::NoFrame);
  summaryScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  summary_ = new QWidget;
  new QVBoxLayout(summary_);
  summaryScroll_->setWidget(summary_);
  column->addWidget(summaryScroll_);

  payRow_ = new QWidget;
  netTotal_ = cartLabel("", 28, 800, pos_colors::color(pos_colors::kBrand));
  netTotal_->setObjectName("cart_net_total");
  pay_ =
      new TillPaintedButton("", "ชำระเงิน", {.look = TillPaintedButton::Look::brandFill, .radius = 16, .fontSize = 18});
  pay_->setObjectName("pay_button");

  connect(pay_, &QAbstractButton::clicked, this, [this] {
    if (actions_.pay) actions_.pay();
  });
  connect(wholesale_, &QCheckBox::toggled, this, [this](bool on) {
    if (on != sources_.shared.wholesaleModeProvider.value()) wholesaleChanged(on);
  });

  bindToLifetime(this, sources_.cart.listen([this](const CartState&) { rebuild(); }));
  bindToLifetime(this, sources_.shared.wholesaleModeProvider.listen([this](bool) { rebuild(); }));
  bindToLifetime(this, sources_.shared.deliveryFeeProvider.listen([this](double) { rebuild(); }));
  bindToLifetime(this, sources_.shared.shopSettingsProvider.listen([this](const ShopSettings&) { rebuild(); }));
  bindToLifetime(this, sources_.shared.promoGiftHintsProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, sources_.heldBills.listen([this](const auto&) { rebuild(); }));
  arrange();
  rebuild();
}

QWidget* TillCartPanel::buildHeader() {
  auto* join = headerButton("qr_code", "สมัคร");
  join->setObjectName("cart_member_join_qr");
  customer_ = headerButton("person", "ลูกค้า");
  customer_->setObjectName("cart_customer_button");
  customer_->setMaximumWidth(100);
  removeMember_ = headerButton("close", "");
  removeMember_->setObjectName("cart_remove_member");
  removeMember_->setToolTip("ยกเลิกสมาชิก");
  itemCount_ = cartLabel("0", 14, 800, pos_colors::color(pos_colors::kBrand));
  itemCount_->setObjectName("cart_item_count");
  itemCount_->setAlignment(Qt::AlignCenter);
  // The fixed size has to be set before the label goes into CartHeaderActionsLayout, which records
  // a plain widget's size in its constructor and later scales from that record.
  itemCount_->setFixedSize(32, 32);
  itemCount_->setAutoFillBackground(true);
  QPalette white = itemCount_->palette();
  white.setColor(QPalette::Window, Qt::white);
  itemCount_->setPalette(white);
  hold_ = headerButton("", "พักบิล");
  hold_->setObjectName("hold_bill_button");
  clear_ = headerButton("", "ล้างตะกร้า");
  clear_->setObjectName("clear_cart_button");
  auto* row = new CartHeaderActionsLayout({join, customer_, removeMember_, itemCount_}, {hold_, clear_});
  connect(join, &QAbstractButton::clicked, this, [this] { showJoinQr(); });
  connect(customer_, &QAbstractButton::clicked, this, [this] { pickCustomer(); });
  connect(removeMember_, &QAbstractButton::clicked, this, [this] { sources_.cart.setMember({}); });
  // The cart is looked at when the button is pressed: with lines the bill is put on hold, with
  // none the held bills are shown. rebuild() disables the button when there is neither a line nor
  // a held bill.
  connect(hold_, &QAbstractButton::clicked, this, [this] {
    if (!sources_.cart.state().isEmpty()) {
      if (actions_.hold) actions_.hold();
    } else if (actions_.showHeld) {
      actions_.showHeld();
    }
  });
  connect(clear_, &QAbstractButton::clicked, this, [this] { sources_.cart.clearCart(); });
  // The result matters only without a fixed header height, where compactHeader picks 6 or 8 of top
  // padding. It is worked out once, for a height of 640, a width of 1280 and text scale 1, not for
  // the live size.
  const TillCartPanelLayout panel = TillCartPanelLayout::of(headerHeight_.value_or(640), 1280, 1);
  const QMargins padding = headerHeight_ ? QMargins(12, 0, 12, 0) : QMargins(12, panel.compactHeader ? 6 : 8, 12, 2);
  auto* bar = new PosGradientSurface(row, padding, 0, PosTheme::headerGradient(QRectF(0, 0, 1, 1)).stops());
  bar->setObjectName("cart_header_red_bar");
  if (headerHeight_) bar->setFixedHeight(int(std::round(*headerHeight_)));
  return bar;
}

void TillCartPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

// Runs on every resize and once from the constructor. After the pay height it goes on only when
// the panel passes between its tall and short form. Tall, body_ takes the free height above the
// pay row; short, body_ goes into a scroll area and the net total shares a row with the button.
void TillCartPanel::arrange() {
  const WindowMetrics metrics = WindowMetricsSource::at(this);
  const TillCartPanelLayout panel = TillCartPanelLayout::of(height(), metrics.size.width(), metrics.textScale);
  // Set before the early return, because the pay height can change while the form stays the same.
  pay_->setFixedHeight(int(panel.payHeight));
  if (arrangedShort_ == panel.shortPanel) return;
  arrangedShort_ = panel.shortPanel;
  // The parts leave their places before they are placed again.
  body_->setParent(nullptr);
  payRow_->setParent(nullptr);
  // Deleting a scroll area deletes the widget inside it, so body_ has to be detached first, as
  // above; the pointer is then cleared so that the next change does not delete it twice.
  delete shortScroll_;
  shortScroll_ = nullptr;
  while (QLayoutItem* item = outer_->takeAt(0)) delete item;
  // A widget takes only one layout at a time: a new one is refused while the old is set. Deleting
  // the old layout leaves netTotal_ and pay_ alive, and they are added again below.
  delete payRow_->layout();
  if (panel.shortPanel) {
    auto* payLayout = new QHBoxLayout(payRow_);
    payLayout->setContentsMargins(12, 8, 12, 12);
    payLayout->setSpacing(8);
    netTotal_->setFont(posFont(20, 800));
    payLayout->addWidget(netTotal_, 1);
    pay_->setMinimumWidth(140);
    payLayout->addWidget(pay_);
    shortScroll_ = new QScrollArea;
    shortScroll_->setFrameShape(QFrame::NoFrame);
    shortScroll_->setWidgetResizable(true);
    // With widgetResizable on, the body could be squeezed towards the viewport's height instead of
    // scrolling; the fixed height keeps it at 520, so a 400 high viewport shows 400 of it and
    // scrolls over the rest.
    body_->setFixedHeight(520);
    shortScroll_->setWidget(body_);
    outer_->addWidget(shortScroll_, 1);
  } else {
    auto* payLayout = new QVBoxLayout(payRow_);
    payLayout->setContentsMargins(12, 8, 12, 12);
    payLayout->setSpacing(8);
    netTotal_->setFont(posFont(28, 800));
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(cartLabel("ยอดสุทธิ", 16, 700));
    totalRow->addStretch(1);
    totalRow->addWidget(netTotal_);
    payLayout->addLayout(totalRow);
    pay_->setMinimumWidth(0);
    payLayout->addWidget(pay_);
    // setFixedHeight(520) set both the minimum and the maximum, so both are reset before the body
    // can stretch again.
    body_->setMinimumHeight(0);
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    outer_->addWidget(body_, 1);
  }
  outer_->addWidget(payRow_);
  body_->show();
  payRow_->show();
}

void TillCartPanel::notice(const QString& text, int ms) { showTillNotice(this, text, ms); }

void TillCartPanel::rebuild() {
  const CartState& cart = sources_.cart.state();
  const size_t held = sources_.heldBills.all().size();
  customer_->setLabel(customerLabel(cart.memberName));
  removeMember_->setVisible(cart.memberId.has_value());
  itemCount_->setText(QString::number(cart.itemCount()));
  hold_->setLabel(held ? "พักบิล (" + QString::number(held) + ")" : "พักบิล");
  hold_->setEnabled(!cart.isEmpty() || held);
  clear_->setEnabled(!cart.isEmpty());
  {
    // setChecked would emit toggled and run the handler meant for the cashier's own change; the
    // blocker keeps this a display update only.
    const QSignalBlocker block(wholesale_);
    wholesale_->setChecked(sources_.shared.wholesaleModeProvider.value());
  }
  rebuildLines(cart);
  rebuildSummary(cart);
  pay_->setEnabled(!cart.isEmpty());
}

// Throws the rows away and builds new ones instead of updating them, then either shows the empty
// notice and returns or adds the lines in reverse, so the last one in cart.lines stands on top.
void TillCartPanel::rebuildLines(const CartState& cart) {
  auto* layout = static_cast<QVBoxLayout*>(lines_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // The rebuild may have been started by a plus or minus button in one of these rows, through
      // bumpQty and the cart listener. Deleting the row at once would destroy a button still
      // handling its click, so it is hidden now and goes when control is back in the event loop.
      w->deleteLater();
    }
    delete item;
  }
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(0);
  if (cart.isEmpty()) {
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->setAlignment(Qt::AlignCenter);
    auto* icon = new CartLineThumb({});
    column->addWidget(icon, 0, Qt::AlignCenter);
    auto* title = cartLabel("ตะกร้ายังว่าง", 16, 700);
    title->setObjectName("cart_empty_title");
    title->setAlignment(Qt::AlignCenter);
    auto* hint = posWrappedLabel("เลือกหรือสแกนสินค้าเพื่อเริ่มขาย", 13, pos_colors::kSlate);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(hint);
    layout->addWidget(empty, 1);
    return;
  }
  // Every line's price takes the widest one's room, so the steppers stand in one column.
  const QFontMetrics priceMetrics(posFont(kLinePriceFontSize));
  int priceWidth = 0;
  for (const CartLine& line : cart.lines) {
    // The widest text decides: with advances of 40 and 55 the width becomes 56, and both price
    // labels get it.
    priceWidth = std::max(priceWidth, priceMetrics.horizontalAdvance(linePriceText(line)) + 1);
  }
  for (auto it = cart.lines.rbegin(); it != cart.lines.rend(); ++it) {
    if (it != cart.lines.rbegin()) {
      auto* divider = new QFrame;
      divider->setFrameShape(QFrame::HLine);
      layout->addWidget(divider);
    }
    layout->addWidget(buildLine(*it, priceWidth));
  }
  layout->addStretch(1);
}

// priceWidth has to come from rebuildLines, which has measured all lines, as this method sees only
// its own. Object names are built from lineId, so they are distinct as long as the ids are.
QWidget* TillCartPanel::buildLine(const CartLine& line, int priceWidth) {
  auto* row = new QWidget;
  row->setObjectName(qs("cart_line_" + line.lineId));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(8);
  std::string image = line.imageUrl.value_or("");
  // A blank image on the line, spaces included, falls back to the catalogue product with the same
  // id. If that is missing or has no image either, the text stays blank and the thumb paints the
  // cart tile.
  if (trimWhitespace(image).empty()) {
    if (const Product* product = sources_.shared.catalog.catalogIndexProvider().byId(line.productId)) {
      image = product->imageUrl.value_or("");
    }
  }
  image = trimWhitespace(image);
  layout->addWidget(new CartLineThumb(qs(image), actions_.preview), 0, Qt::AlignTop);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(2);
  auto* name = new ElidedLabel(qs(line.name), 2);
  name->setFont(posFont(14, 700));
  middle->addWidget(name);
  auto* stepper = new QHBoxLayout;
  stepper->setSpacing(4);
  auto* price = cartLabel(linePriceText(line), kLinePriceFontSize, 400, pos_colors::color(pos_colors::kSlate));
  price->setObjectName(qs("cart_line_price_" + line.lineId));
  price->setFixedWidth(priceWidth);
  stepper->addWidget(price);
  auto* minus = stepButton("remove", "ลดจำนวน");
  auto* qty = cartLabel(qs(formatDisplayMoney(line.qty)), 15, 800);
  qty->setObjectName(qs("cart_line_qty_" + line.lineId));
  qty->setAlignment(Qt::AlignCenter);
  qty->setMinimumWidth(28);
  auto* plus = stepButton("add", "เพิ่มจำนวน");
  minus->setObjectName(qs("cart_line_minus_" + line.lineId));
  plus->setObjectName(qs("cart_line_plus_" + line.lineId));
  // A counter service keeps its one unit; minus takes it out.
  plus->setEnabled(!line.isShopService());
  stepper->addWidget(minus);
  stepper->addWidget(qty);
  stepper->addWidget(plus);
  stepper->addStretch(1);
  middle->addLayout(stepper);
  layout->addLayout(middle, 1);
  auto* amount = cartLabel(baht(line.lineAmount()), 15, 800);
  amount->setObjectName(qs("cart_line_amount_" + line.lineId));
  layout->addWidget(amount, 0, Qt::AlignTop | Qt::AlignRight);
  // The handlers need their own copy of the id: line refers into the cart state, which bumpQty may
  // change, while the buttons live on after this method returns.
  const std::string id = line.lineId;
  connect(minus, &QAbstractButton::clicked, this, [this, id] { sources_.cart.bumpQty(id, -1); });
  connect(plus, &QAbstractButton::clicked, this, [this, id] { sources_.cart.bumpQty(id, 1); });
  return row;
}

// Takes the figures from TillCartPanelFigures with the current settings, price mode and fee, adds
// the rows, then writes the net total and sizes the scroll area. The net total stands in the pay
// row, outside the scrolled part, but is set here because it comes from the same figures.
void TillCartPanel::rebuildSummary(const CartState& cart) {
  const ShopSettings& settings = sources_.shared.shopSettingsProvider.value();
  const double fee = sources_.shared.deliveryFeeProvider.value();
  const auto f = TillCartPanelFigures::of(cart, settings, sources_.shared.wholesaleModeProvider.value(), fee);
  auto* layout = static_cast<QVBoxLayout*>(summary_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  layout->setContentsMargins(12, 6, 12, 6);
  layout->setSpacing(4);
  auto row = [&](const char* key, const QString& name, const QString& value, bool muted) {
    auto* line = new QWidget;
    line->setObjectName(key);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    const QColor tone = muted ? pos_colors::color(pos_colors::kSlate) : pos_colors::color(pos_colors::kInk);
    h->addWidget(cartLabel(name, muted ? 13 : 14, muted ? 400 : 600, tone));
    h->addStretch(1);
    auto* v = cartLabel(value, muted ? 13 : 14, muted ? 400 : 700, tone);
    v->setObjectName(QString(key) + "_value");
    h->addWidget(v);
    layout->addWidget(line);
    return line;
  };
  row("cart_summary_goods", "รวมสินค้า", baht(f.subtotal > 0 ? f.subtotal : f.total), false);
  // Savings and discount get a row only when above zero, shown with a minus sign; the goods and
  // VAT rows are always added, VAT with a text in place of the amount when it is switched off.
  if (f.wholesaleSavings > 0) row("cart_summary_wholesale", "ประหยัดจากราคาส่ง", "-" + baht(f.wholesaleSavings), true);
  if (f.discount > 0) row("cart_summary_discount", "ส่วนลดโปรโมชั่น", "-" + baht(f.discount), true);
  row("cart_summary_vat", qs(f.vatLabel(settings)), settings.vatEnabled ? baht(f.vat) : "ปิดอยู่", true);
  auto* delivery = new TillPaintedButton("arrow_drop_down", "ค่าจัดส่ง   " + (fee > 0 ? baht(fee) : QString("ไม่มี")),
                                         {.look = TillPaintedButton::Look::ghost,
                                          .radius = 8,
                                          .iconSize = 18,
                                          .fontSize = 13,
                                          .bold = false,
                                          .content = pos_colors::color(pos_colors::kSlate)});
  delivery->setObjectName("cart_summary_delivery");
  delivery->setFixedHeight(32);
  connect(delivery, &QAbstractButton::clicked, this, [this] { editDelivery(); });
  layout->addWidget(delivery);
  for (const auto& hint : sources_.shared.promoGiftHintsProvider.value()) {
    auto* note = new QHBoxLayout;
    note->setSpacing(6);
    note->addWidget(new MaterialIconView(MaterialIcon("card_giftcard"), QColor(0xC2, 0x41, 0x0C), 16), 0, Qt::AlignTop);
    note->addWidget(posWrappedLabel(qs(hint), 13, qRgb(0xC2, 0x41, 0x0C), 600), 1);
    layout->addLayout(note);
  }
  netTotal_->setText(baht(f.netTotal));
  const WindowMetrics metrics = WindowMetricsSource::at(this);
  const double most = TillCartPanelLayout::of(height(), metrics.size.width(), metrics.textScale).summaryMaxHeight;
  // The rows' own heights: the old rows are still children until they go.
  int content = layout->contentsMargins().top() + layout->contentsMargins().bottom();
  for (int i = 0; i < layout->count(); ++i) {
    // A row not yet shown counts as empty to its layout item.
    const QWidget* w = layout->itemAt(i)->widget();
    content += (w ? w->sizeHint().height() : 0) + layout->spacing();
  }
  // The area is as high as the computed content up to the cap, then scrolls: with a cap of 180,
  // content of 120 gives 120 and content of 240 gives 180.
  summaryScroll_->setFixedHeight(std::min(int(most), content));
}

// The picker may finish after this panel is gone. alive expires with the panel, so it is checked
// first, and only then are the captured this and its sources_ used; an empty result leaves the
// current member in place.
void TillCartPanel::pickCustomer() {
  std::weak_ptr<bool> alive = alive_;
  openers_.openMemberPicker(this).then([this, alive](const std::optional<Member>& member) {
    if (!alive.lock() || !member) return;
    sources_.cart.setMember({.id = member->id, .name = member->name, .phone = member->phone, .points = member->points});
  });
}

// The notice appears only when wholesale is switched on, the cart had lines and none of them was
// changed; with three lines of which one changed, nothing is said. Switching off is silent too, as
// is an empty cart.
void TillCartPanel::wholesaleChanged(bool on) {
  const bool hadLines = !sources_.cart.state().isEmpty();
  const int changed = sources_.cart.applyWholesaleMode(on);
  if (on && hadLines && changed == 0) notice("สินค้าในตะกร้ายังไม่มีราคาส่ง ราคาเท่าเดิม", 4000);
}

void TillCartPanel::editDelivery() {
  std::weak_ptr<bool> alive = alive_;
  // The quote is stored through this pointer, ahead of the alive check, so a fee chosen on the map
  // is kept even if the panel has closed meanwhile; the shared state must outlive the open map.
  // From there on only the notices need the panel.
  TillSharedState* shared = &sources_.shared;
  openers_.openDeliveryMap(this, sources_.shared.deliveryFeeProvider.value())
      .then([this, shared, alive](const std::optional<DeliveryQuote>& quote) {
        if (!quote) return;
        shared->deliveryFeeProvider.set(quote->fee);
        // A fee of zero means no delivery charge: distance, courier and commission are cleared
        // with it, so no details of an earlier quote remain.
        const bool charged = quote->fee > 0;
        shared->deliveryKmProvider.set(charged ? quote->km : std::nullopt);
        shared->deliveryCourierIdProvider.set(charged ? quote->courierId : std::nullopt);
        shared->deliveryCourierNameProvider.set(charged ? quote->courierName : std::nullopt);
        shared->deliveryCommissionProvider.set(charged ? quote->commission : std::nullopt);
        if (!alive.lock()) return;
        if (!charged) {
          notice("ล้างค่าส่งแล้ว", 2000);
          return;
        }
        QString text = "บันทึกค่าส่ง " + qs(formatDisplayMoney(quote->fee)) + " บาท";
        if (quote->km && *quote->km > 0) text += " · " + QString::number(*quote->km, 'f', 2) + " กม.";
        const std::string courier = trimWhitespace(quote->courierName.value_or(""));
        if (!courier.empty()) text += " · คนส่ง " + qs(courier);
        notice(text, 2000);
      });
}

// Puts the join QR code on the customer display, opens it at the till, and when that closes puts
// the cart back on the display. Without a session or a join link opener nothing happens.
void TillCartPanel::showJoinQr() {
  const auto& session = sources_.shared.sessionProvider.value();
  if (!session || !openers_.memberJoinUrl) return;
  const std::string storeId = session->storeId;
  ShopSettings settings = settingsForSession(sources_.shared.shopSettingsProvider.value(), *session);
  settings =
      settings.copyWith({.shopName = activeShopHeaderName(sources_.shared.shopSettingsProvider.value(), *session)});
  // A shop kept on this device only has no link: the error ends the action.
  const std::string link = openers_.memberJoinUrl(storeId);
  const CartState& cart = sources_.cart.state();
  const double amount = cart.displayTotal() + sources_.shared.deliveryFeeProvider.value();
  CustomerDisplaySnapshot snapshot;
  snapshot.mode = CustomerDisplayMode::paymentQr;
  for (const auto& line : cart.lines) snapshot.lines.push_back(CustomerDisplayLine::fromCart(line));
  snapshot.totalHint = amount;
  snapshot.promoTotal = amount;
  // The join code travels as a payment QR: the link takes the place of the PromptPay payload, and
  // qrChannelId marks it as "member_join".
  snapshot.promptPayPayload = link;
  snapshot.qrChannelId = "member_join";
  const auto png = PromptPayQr::toPng(link, 600);
  snapshot.qrImageB64 =
      QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size())).toBase64().toStdString();
  snapshot.message = "สแกนสมัครสมาชิกร้าน";
  snapshot.shopName = settings.shopName;
  sources_.display().pushLean(snapshot.withShopMoney(settings, amount));
  std::weak_ptr<bool> alive = alive_;
  const Future<void> closed = openers_.memberJoinQr ? openers_.memberJoinQr(this, link) : Future<void>::done();
  closed.then([this, alive, storeId] {
    const auto& now = sources_.shared.sessionProvider.value();
    // The cart is put back only while this panel exists and the same shop is signed in; otherwise
    // the display would get this cart under another session. storeId was copied for this
    // comparison, since the session can change in the meantime.
    if (!alive.lock() || !now || now->storeId != storeId) return;
    // Read again rather than captured, because lines, member or fee may have changed while the
    // code was open.
    const CartState& current = sources_.cart.state();
    const double total = current.displayTotal() + sources_.shared.deliveryFeeProvider.value();
    CustomerDisplaySnapshot back;
    back.mode = CustomerDisplayMode::cart;
    for (const auto& line : current.lines) back.lines.push_back(CustomerDisplayLine::fromCart(line));
    back.totalHint = total;
    back.promoTotal = total;
    back.memberName = current.memberName;
    back.memberPhone = current.memberPhone;
    back.memberPoints = current.memberPoints;
    sources_.display().pushLean(back.withShopMoney(sources_.shared.shopSettingsProvider.value(), total));
  });
}

// The icon and the pay tile let mouse events through, so a tap on them lands on the bar itself and
// runs onTap_. The tile has no background of its own; paintEvent fills it from the tile's
// geometry.
TillCartBar::TillCartBar(std::function<void()> onTap, bool compact, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName("mobile_cart_bar");
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, compact ? 4 : 10, 12, compact ? 4 : 12);
  auto* icon = new CartLineThumb({});
  icon->setObjectName("mobile_cart_icon");
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(icon);
  total_ = cartLabel("฿0", 24, 800, Qt::white);
  total_->setObjectName("mobile_cart_total");
  total_->setAlignment(Qt::AlignCenter);
  layout->addWidget(total_, 1);
  payTile_ = new QWidget;
  payTile_->setObjectName("mobile_pay_button");
  payTile_->setMinimumSize(120, 48);
  payTile_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* tile = new QVBoxLayout(payTile_);
  tile->setContentsMargins(10, 2, 10, 2);
  tile->setSpacing(0);
  auto* see = cartLabel("ดูตะกร้า", 14, 800, pos_colors::color(pos_colors::kBrand));
  see->setAlignment(Qt::AlignCenter);
  count_ = cartLabel("(0 รายการ)", 12, 600, pos_colors::color(pos_colors::kBrand));
  count_->setAlignment(Qt::AlignCenter);
  tile->addWidget(see);
  tile->addWidget(count_);
  layout->addWidget(payTile_);
}

void TillCartBar::setCart(const CartState& cart) {
  total_->setText("฿" + qs(formatDisplayMoney(cart.displayTotal())));
  count_->setText("(" + QString::number(cart.itemCount()) + " รายการ)");
  // Kept as a property on the tile, where paintEvent reads it; update() is what gets the bar
  // painted again with the new value.
  payTile_->setProperty("cartEmpty", cart.isEmpty());
  update();
}

void TillCartBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), PosTheme::headerGradient(QRectF(rect())));
  QPainterPath tile;
  tile.addRoundedRect(QRectF(payTile_->geometry()), 14, 14);
  // Set after the gradient is drawn, so for an empty cart only the white tile fades to 0.8; the
  // labels are child widgets and paint themselves at full strength.
  p.setOpacity(payTile_->property("cartEmpty").toBool() ? 0.8 : 1.0);
  p.fillPath(tile, Qt::white);
}

// Acts on a release inside the bar only, so a press dragged off it does nothing; an empty onTap_
// is allowed.
void TillCartBar::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace tamberlo
