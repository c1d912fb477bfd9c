/*
 * Draws the order side of payment: a fixed frame built once, with two parts rebuilt from data, the
 * cart lines and the tender lines. show() is the single entry for new figures. It rebuilds the
 * line tiles only when the cart lines differ from the last ones shown, but rebuilds the tenders
 * and rewrites the texts on every call. Taps go out through the actions and change nothing here
 * until show() is called again.
 */
#include "features/till/pay/pay_order_sidebar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/payments/payment_channel_icons.hpp"
#include "features/till/pay/pay_line_tile.hpp"
#include "features/till/pay/pay_panel_frame.hpp"
#include "services/catalog/catalog_index.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

// Colours the status line while nothing is entered or an amount is still open.
constexpr QRgb kAmber = 0xFFB45309;

QLabel* sidebarLabel(const QString& text, QColor color, int px, int weight, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  PosTextStyle{.color = color, .pixelSize = px, .weight = weight}.applyTo(l);
  return l;
}

// A row framed by a dashed rounded border: dashes of 5, gaps of 4.
class DashedRow : public QWidget {
 public:
  DashedRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(pos_colors::withOpacity(pos_colors::kBrand, 0.45), 1.4);
    // Qt counts dash lengths in pen widths, so the pixel lengths are divided by 1.4: 5 px becomes
    // about 3.57 widths.
    pen.setDashPattern({5 / 1.4, 4 / 1.4});
    painter.setPen(pen);
    // Half the pen width is taken off each side to keep the stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 12, 12);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// A channel's icon.
class ChannelMark : public QWidget {
 public:
  ChannelMark(PaymentChannelIcon icon, int size, QWidget* parent) : QWidget(parent), icon_(icon) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // An icon name without a glyph leaves the mark blank, but its fixed size still keeps the row's
    // texts aligned.
    if (const auto glyph = MaterialIcon::find(materialIconName(icon_)))
      paintMaterialIcon(painter, *glyph, rect(), pos_colors::color(pos_colors::kBrand));
  }

 private:
  PaymentChannelIcon icon_;
};

// Empties a layout whose entries are widgets or stretches. takeAt() hands over only the layout
// item, so the widget, owned by its parent, has to be disposed of separately.
void clearSidebarLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden at once so old rows do not show beside the new ones. Deletion waits for the event
      // loop, because a rebuild may start from a click on a button inside the very row being
      // removed.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace

// The labels for figures start empty and are filled by the first show(). The catalogue is held by
// reference and the image client by pointer, so both must outlive the sidebar.
PayOrderSidebar::PayOrderSidebar(bool dense, HttpClient* images, const CatalogIndex& catalog, PaySheetActions actions,
                                 QWidget* parent)
    : QWidget(parent), dense_(dense), images_(images), catalog_(catalog), actions_(std::move(actions)) {
  setObjectName("pay_order_sidebar");
  const QColor ink = pos_colors::color(pos_colors::kInk);
  const QColor brand = pos_colors::color(pos_colors::kBrand);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, dense ? 10 : 16, 16, dense ? 10 : 14);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  header->addWidget(new PosBackButton([close = actions_.close] { close(); }, QString("ย้อนกลับ"), false, this));
  header->addWidget(sidebarLabel("รายการสินค้า", ink, dense ? 15 : 17, 700, this), 1);
  count_ = sidebarLabel("", Qt::white, 12, 700, this);
  count_->setObjectName("pay_line_count");
  setPosBoxLook(count_, posPanelLook(pos_colors::kBrand, 10).withPadding({10, 2, 10, 2}));
  header->addWidget(count_);
  column->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent; the scroll area takes ownership in setWidget().
  auto* list = new QWidget;
  list->setObjectName("pay_lines");
  lines_ = new QVBoxLayout(list);
  lines_->setContentsMargins(0, dense ? 6 : 12, 0, dense ? 6 : 10);
  lines_->setSpacing(dense ? 4 : 10);
  scroll->setWidget(list);
  scroll->viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  setPosScrollTransparent(scroll);
  column->addWidget(scroll, 1);

  // A tap on the row edits the discount, while the close button inside it clears it.
  auto* discountRow = new DashedRow([f = actions_.editDiscount] { f(); }, this);
  discountRow->setObjectName("pay_discount_row");
  auto* discountBox = new QHBoxLayout(discountRow);
  discountBox->setContentsMargins(12, dense ? 6 : 10, 8, dense ? 6 : 10);
  discount_ = sidebarLabel("", brand, 13, 600, discountRow);
  discountBox->addWidget(discount_, 1);
  auto* clearDiscount = makePosIconButton(materialIcon("close", brand, 18), "ลบส่วนลด", discountRow);
  setPosIconButtonSide(clearDiscount, 28, 18);
  clearDiscount->setObjectName("pay_clear_discount");
  clearDiscount_ = clearDiscount;
  connect(clearDiscount, &QToolButton::clicked, this, [f = actions_.clearDiscount] { f(); });
  discountBox->addWidget(clearDiscount);
  column->addWidget(discountRow);
  column->addSpacing(dense ? 6 : 8);

  auto* couponRow = new DashedRow([f = actions_.editCoupon] { f(); }, this);
  couponRow->setObjectName("pay_coupon_row");
  auto* couponBox = new QHBoxLayout(couponRow);
  couponBox->setContentsMargins(12, dense ? 6 : 10, 12, dense ? 6 : 10);
  coupon_ = sidebarLabel("", brand, 13, 600, couponRow);
  couponBox->addWidget(coupon_, 1);
  couponBox->addWidget(new MaterialIconView(MaterialIcon("chevron_right"), brand, 20, couponRow));
  column->addWidget(couponRow);
  column->addSpacing(dense ? 6 : 14);
  if (!dense) {
    column->addWidget(sidebarLabel("สรุปยอดเงิน", ink, 15, 700, this));
    column->addSpacing(4);
  }
  status_ = sidebarLabel("", brand, dense ? 13 : 15, 700, this);
  status_->setObjectName("pay_status_line");
  column->addWidget(status_);
  tenders_ = new QVBoxLayout;
  tenders_->setSpacing(2);
  column->addLayout(tenders_);

  auto* paid = new QHBoxLayout;
  paidLabel_ = sidebarLabel("รวมรับชำระ", pos_colors::color(pos_colors::kSlate), dense ? 12 : 14, 500, this);
  paidAmount_ = sidebarLabel("", brand, dense ? 16 : 22, 700, this);
  paid->addWidget(paidLabel_, 1);
  paid->addWidget(paidAmount_);
  column->addLayout(paid);
  auto* rest = new QHBoxLayout;
  restLabel_ = sidebarLabel("", pos_colors::color(pos_colors::kSlate), dense ? 12 : 14, 500, this);
  restAmount_ = sidebarLabel("", brand, dense ? 16 : 22, 700, this);
  restAmount_->setObjectName("pay_summary_rest");
  rest->addWidget(restLabel_, 1);
  rest->addWidget(restAmount_);
  column->addLayout(rest);
}

QString PayOrderSidebar::statusText() const { return status_->text(); }

// Needs a view whose cart pointer is set, as it is dereferenced without a check.
void PayOrderSidebar::show(const PaySheetView& view) {
  const CartState& cart = *view.cart;
  // Keeps the existing tiles when only the entry or the tenders change. An empty first cart equals
  // the initial empty list, so no tile is built for it.
  if (cart.lines != shownLines_) showLines(cart.lines);
  count_->setText(qs(std::to_string(cart.lines.size()) + " รายการ"));
  discount_->setText(qs(cart.cartDiscount > 0 ? "ส่วนลด " + formatDisplayMoney(cart.cartDiscount) : "เพิ่มส่วนลด"));
  // A code made only of whitespace is trimmed to nothing and counts as no coupon.
  const std::string code = cart.couponCode ? trimWhitespace(*cart.couponCode) : std::string();
  // Sits in the discount row but also appears when there is a coupon and no cart discount.
  clearDiscount_->setVisible(cart.cartDiscount > 0 || !code.empty());
  coupon_->setText(qs(code.empty() ? "ยิงบาร์โค้ดคูปอง หรือใส่รหัส" : "คูปอง " + code));
  std::string status = "ยังไม่ได้กรอกยอด";
  // Without input the prompt stays, whatever the amounts are. With input, change wins: a change of
  // 20 shows the change text, no change with 30 remaining shows the unpaid text, and zero for both
  // shows the text for fully received.
  if (view.hasInput) {
    status = view.change > 0 ? "เงินทอน " + formatDisplayMoney(view.change)
                             : (view.remaining > 0 ? "ยังชำระไม่ครบ" : "รับครบแล้ว");
  }
  status_->setText(qs(status));
  // Having no input counts as open too, so the line is amber even when nothing remains.
  const bool amber = !view.hasInput || view.remaining > 0;
  PosTextStyle{
      .color = pos_colors::color(amber ? kAmber : pos_colors::kBrand), .pixelSize = dense_ ? 13 : 15, .weight = 700}
      .applyTo(status_);
  showTenders(view);
  paidAmount_->setText(qs(formatDisplayMoney(view.paidTotal)));
  // One row serves two figures: with a change of 20 it is labelled as change and shows 20,
  // otherwise it shows what remains.
  restLabel_->setText(view.change > 0 ? "เงินทอน" : "คงเหลือ");
  restAmount_->setText(qs(formatDisplayMoney(view.change > 0 ? view.change : view.remaining)));
}

void PayOrderSidebar::showLines(const std::vector<CartLine>& lines) {
  clearSidebarLayout(lines_);
  // Keeps a copy for the comparison in show() and for the count in lineTiles().
  shownLines_ = lines;
  QWidget* list = lines_->parentWidget();
  for (const auto& line : lines) {
    // The product may be absent from the catalogue; the tile is then built without an image
    // address.
    const Product* product = catalog_.byId(line.productId);
    lines_->addWidget(new PayLineTile(line, product ? product->imageUrl : std::nullopt, dense_, images_, list));
  }
  // Pushes the tiles to the top when they do not fill the area. Clearing the layout removed the
  // earlier stretch, so it is added again on each rebuild.
  lines_->addStretch(1);
}

void PayOrderSidebar::showTenders(const PaySheetView& view) {
  clearSidebarLayout(tenders_);
  const int icon = dense_ ? 14 : 18;
  // Builds one tender row. A negative index means the row gets no remove button; otherwise the
  // index is handed to the remove handler and also forms the button's object name.
  const auto addLine = [&](const PaymentChannel& channel, const std::string& amount, const char* note, int index) {
    auto* row = new QWidget(this);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 2, 0, 2);
    box->setSpacing(6);
    box->addWidget(new ChannelMark(channel.icon(), icon, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(sidebarLabel(qs(channel.name), pos_colors::color(pos_colors::kInk), dense_ ? 12 : 14, 600, row));
    if (note) texts->addWidget(sidebarLabel(note, pos_colors::color(pos_colors::kSlate), dense_ ? 10 : 11, 400, row));
    box->addLayout(texts, 1);
    // The dash stands for no amount yet and is drawn in slate instead of the brand colour.
    const bool none = amount == "—";
    box->addWidget(sidebarLabel(qs(amount), pos_colors::color(none ? pos_colors::kSlate : pos_colors::kBrand),
                                dense_ ? 14 : 18, 700, row));
    if (index >= 0) {
      auto* remove = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kSlate), 16), "เอาออก", row);
      setPosIconButtonSide(remove, 28, 16);
      remove->setObjectName(QString("pay_remove_tender_%1").arg(index));
      connect(remove, &QToolButton::clicked, this, [f = actions_.removeTender, index] { f(index); });
      box->addWidget(remove);
    }
    tenders_->addWidget(row);
  };
  // With no tender lines, the currently chosen channel is shown as a placeholder with a note and
  // cannot be removed.
  if (view.tenderLines.empty()) {
    addLine(view.channel, "—", "กำลังรับจากช่องนี้", -1);
    return;
  }
  for (size_t i = 0; i < view.tenderLines.size(); ++i) {
    // Only the first committedCount lines can be removed. With three lines and a count of 2, rows
    // 0 and 1 get the button and row 2 gets -1.
    const int index = static_cast<int>(i) < view.committedCount ? static_cast<int>(i) : -1;
    addLine(view.tenderLines[i].channel, formatDisplayMoney(view.tenderLines[i].amount()), nullptr, index);
  }
}

void PayOrderSidebar::paintEvent(QPaintEvent*) { paintPayPanelFrame(this); }

}  // namespace tamberlo
