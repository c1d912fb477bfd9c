/*
 * Builds the card of one sale for the sales-tax report: a head with number, subtitle, total and
 * VAT, and under it, when expanded, the chips, buyer, goods lines and sums. The constructor puts
 * the head into a PosRecordTile, which receives onTap, and adds receiptDetails below. The card's
 * height is fixed from heightFor, which works it out from the sale alone, without making widgets.
 * Builders and heightFor share the same constants and conditions, so a part added, removed or
 * resized in one must be changed in the other too.
 */
#include "features/admin/reports/sales_tax_receipt_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "features/admin/reports/sales_tax_texts.hpp"
#include "features/till/sales_history_format.hpp"
#include "features/till/till_icons.hpp"
#include "ui/elided_label.hpp"
#include "ui/pos_record_tile.hpp"
#include "ui/pos_theme.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {
namespace {

// Heights of the card's parts; heightFor adds them up as the layout does.
constexpr int kReceiptHead = 66;      // number over one subtitle line
constexpr int kReceiptHeadTall = 84;  // a reference or a tax invoice: two lines
constexpr int kReceiptPad = 14;
constexpr int kReceiptGap = 8;
constexpr int kReceiptChips = 26;
constexpr int kReceiptBuyer = 22;
constexpr int kReceiptHeading = 26;
constexpr int kReceiptLine = 44;
constexpr int kReceiptKv = 26;
constexpr int kReceiptKvBold = 30;
constexpr int kReceiptBottom = 12;

// A name or tax id that is present but empty counts as none. receiptDetails and heightFor both ask
// here, so the buyer row is counted exactly when it is added.
bool receiptHasBuyer(const Sale& view) {
  return (view.buyerName && !view.buyerName->empty()) || (view.buyerTaxId && !view.buyerTaxId->empty());
}
// These are the two cases in which salesTaxReceiptSubtitle appends something, the source receipt
// or the invoice mark, so the subtitle may need its second line. The constructor and heightFor
// both ask here to agree on the head's height.
bool receiptHeadIsTall(const Sale& view) {
  return view.returnInfo || (view.buyerTaxId && !view.buyerTaxId->empty());
}

// Adds up the lines whose vatExempt flag equals the argument. Taxable lines of 100 and 30 and an
// exempt one of 50 give 130 for false and 50 for true. The sale's own discount is not taken off,
// and no matching line gives 0.
double receiptSum(const Sale& view, bool vatExempt) {
  double sum = 0;
  for (const CartLine& line : view.lines) {
    if (line.vatExempt == vatExempt) sum += line.lineAmount();
  }
  return sum;
}

// A rounded pill in its colour over a 12 % tint of it.
class SalesTaxChip : public QWidget {
 public:
  SalesTaxChip(const QString& text, QRgb colour, bool compact) : text_(text), colour_(QColor::fromRgba(colour)) {
    setObjectName("sales_tax_chip");
    setAccessibleName(text_);
    setFont(PosTheme::thai(std::nullopt, compact ? 11 : 12, 700).font());
    // The full-size height is the one heightFor counts for the chip row; a compact chip sits
    // inside a goods line, whose height is fixed anyway.
    setFixedHeight(compact ? 20 : kReceiptChips);
    // Measured after setFont, because fontMetrics() answers for the widget's current font. The
    // extra leaves 7 pixels at each side when compact, otherwise 10.
    setFixedWidth(fontMetrics().horizontalAdvance(text_) + (compact ? 14 : 20));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A copy, so that the text further down is still drawn in the full colour.
    QColor tint = colour_;
    tint.setAlphaF(0.12);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(pill, tint);
    painter.setPen(colour_);
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  QColor colour_;
};

ElidedLabel* receiptText(const QString& text, int size, int weight, QRgb colour, const char* key, int lines = 1) {
  auto* label = new ElidedLabel(text, lines);
  label->setObjectName(key);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

// For amounts: a plain QLabel does not shorten its text with dots, as the eliding label of
// receiptText may.
QLabel* receiptValue(const QString& text, int size, int weight, QRgb colour, const char* key) {
  auto* label = new QLabel(text);
  label->setObjectName(key);
  // Without this QLabel guesses the format and could render a text that looks like markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

QWidget* receiptDivider() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  // A plain child widget does not paint its Window colour by itself; without this the palette set
  // below would not show.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, pos_colors::color(pos_colors::kLine));
  line->setPalette(palette);
  return line;
}

// The receipt's number over its subtitle, held together in the middle of
// the row's fixed height.
QWidget* receiptHeading(const Sale& view, bool tall) {
  auto* texts = new QWidget;
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addStretch(1);
  column->addWidget(receiptText(salesTaxReceiptTitle(view), 15, 800, pos_colors::kInk, "sales_tax_card_title"));
  column->addWidget(receiptText(salesTaxReceiptSubtitle(view), 12, 400, pos_colors::kSlate, "sales_tax_card_subtitle",
                                tall ? 2 : 1));
  column->addStretch(1);
  return texts;
}

QWidget* receiptTrailing(const Sale& view, bool expanded) {
  auto* trailing = new QWidget;
  // Amounts, not actions: they stay beside the number at any width.
  trailing->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(trailing);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* amounts = new QVBoxLayout;
  amounts->setSpacing(0);
  amounts->addWidget(receiptValue(historyMoney(view.total), 15, 800, pos_colors::kInk, "sales_tax_card_total"));
  amounts->addWidget(receiptValue("VAT " + historyMoney(view.vatAmount), 12, 600, kSalesTaxVatRed, "sales_tax_card_vat"));
  row->addLayout(amounts);
  // Only a picture of the state the card was built in. It has no click handler here; the tap
  // belongs to the tile.
  auto* chevron = new QLabel;
  chevron->setObjectName(expanded ? "sales_tax_card_less" : "sales_tax_card_more");
  chevron->setPixmap(tillIcon(expanded ? "arrow_up" : "arrow_down", pos_colors::color(pos_colors::kSlate), 20).pixmap(20, 20));
  row->addWidget(chevron);
  return trailing;
}

// `_lineRow`: the name over quantity × price (and its discount); the
// amount over a compact VAT chip.
QWidget* receiptLineRow(const CartLine& line) {
  auto* box = new QWidget;
  box->setObjectName("sales_tax_line");
  // The same for each goods line, however long its name, since heightFor multiplies this height by
  // the number of lines.
  box->setFixedHeight(kReceiptLine);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(receiptText(qs(line.name), 13, 700, pos_colors::kInk, "sales_tax_line_name"));
  QString detail = historyMoney(line.qty) + " " + qs(line.unit) + " × " + historyMoney(line.unitPrice);
  if (line.discount > 0) detail += " (−" + historyMoney(line.discount) + ")";
  texts->addWidget(receiptText(detail, 12, 400, pos_colors::kSlate, "sales_tax_line_detail"));
  // The stretch hands the name and detail the width that the amount column leaves over.
  row->addLayout(texts, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  right->addWidget(receiptValue(historyMoney(line.lineAmount()), 13, 700, pos_colors::kInk, "sales_tax_line_amount"));
  right->addWidget(line.vatExempt ? new SalesTaxChip("ไม่มี VAT", kSalesTaxNoVatAmber, true)
                                  : new SalesTaxChip("มี VAT", kSalesTaxVatGreen, true),
                   0, Qt::AlignRight);
  row->addLayout(right);
  return box;
}

// `_kv`: a label at the left, its value at the right.
QWidget* receiptKv(const QString& label, const QString& value, const char* key, QRgb accent = pos_colors::kInk,
                   bool bold = false) {
  auto* box = new QWidget;
  box->setObjectName(key);
  // heightFor counts one bold row and takes the others as plain, so a second bold row would need a
  // term of its own there.
  box->setFixedHeight(bold ? kReceiptKvBold : kReceiptKv);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(receiptText(label, 14, bold ? 800 : 400, bold ? pos_colors::kInk : pos_colors::kSlate, "sales_tax_kv_label"), 1);
  row->addWidget(receiptValue(value, bold ? 16 : 14, bold ? 800 : 600, accent, "sales_tax_kv_value"));
  return box;
}

QWidget* receiptDetails(const Sale& view) {
  auto* details = new QWidget;
  auto* column = new QVBoxLayout(details);
  column->setContentsMargins(kReceiptPad, 0, kReceiptPad, kReceiptBottom);
  // No automatic spacing, which would slip in between the rows uncounted. The gaps are the
  // addSpacing calls, and heightFor has one kReceiptGap for each.
  column->setSpacing(0);
  column->addWidget(receiptDivider());
  column->addSpacing(kReceiptGap);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  chips->addWidget(new SalesTaxChip("มี VAT " + historyMoney(receiptSum(view, false)), kSalesTaxVatGreen, false));
  chips->addWidget(new SalesTaxChip("ไม่มี VAT " + historyMoney(receiptSum(view, true)), kSalesTaxNoVatAmber, false));
  // This chip shares the row of the other two and adds no height, unlike the discount row among
  // the sums below.
  if (view.discount > 0) {
    chips->addWidget(new SalesTaxChip("ส่วนลด " + historyMoney(view.discount), pos_colors::kSlate, false));
  }
  chips->addStretch(1);
  column->addLayout(chips);
  column->addSpacing(kReceiptGap);
  if (receiptHasBuyer(view)) {
    // With a tax id but no name the row still appears, with "-" in the place of the name and the
    // id after the dot.
    QString buyer = "ผู้ขอใบกำกับ: " + (view.buyerName && !view.buyerName->empty() ? qs(*view.buyerName) : QString("-"));
    if (view.buyerTaxId && !view.buyerTaxId->empty()) buyer += " · " + qs(*view.buyerTaxId);
    ElidedLabel* line = receiptText(buyer, 13, 600, pos_colors::kInk, "sales_tax_card_buyer");
    line->setFixedHeight(kReceiptBuyer);
    column->addWidget(line);
  }
  ElidedLabel* heading = receiptText("สินค้าในใบเสร็จ", 13, 800, pos_colors::kInk, "sales_tax_card_heading");
  heading->setFixedHeight(kReceiptHeading);
  column->addWidget(heading);
  for (const CartLine& line : view.lines) column->addWidget(receiptLineRow(line));
  column->addSpacing(kReceiptGap);
  column->addWidget(receiptDivider());
  column->addSpacing(kReceiptGap);
  column->addWidget(receiptKv("ยอดก่อนหักส่วนลด", historyMoney(view.subtotal), "sales_tax_kv_subtotal"));
  // Added under the same test by which heightFor counts three plain rows instead of two.
  if (view.discount > 0) column->addWidget(receiptKv("ส่วนลด", "-" + historyMoney(view.discount), "sales_tax_kv_discount"));
  column->addWidget(receiptKv("ภาษีมูลค่าเพิ่ม", historyMoney(view.vatAmount), "sales_tax_kv_vat", kSalesTaxVatRed));
  column->addWidget(receiptKv("ยอดสุทธิ", historyMoney(view.total), "sales_tax_kv_total", pos_colors::kInk, true));
  return details;
}

}  // namespace

SalesTaxReceiptCard::SalesTaxReceiptCard(const Sale& view, bool expanded, std::function<void()> onTap, QWidget* parent)
    : PosCard(pos_colors::kWhite, pos_colors::kLine, 14, parent) {
  setObjectName(qs("sales_tax_card_" + view.id));
  setCursor(Qt::PointingHandCursor);
  // Can be set before the content exists, as heightFor needs nothing but the sale and the state.
  setFixedHeight(heightFor(view, expanded));
  auto* column = new QVBoxLayout(this);
  // No top or bottom margin, because heightFor has no term for one.
  column->setContentsMargins(1, 0, 1, 0);
  column->setSpacing(0);
  const bool tall = receiptHeadIsTall(view);
  auto* tile = new PosRecordTile(
      {.card = false,
       .title = receiptHeading(view, tall),
       .trailing = receiptTrailing(view, expanded),
       .onTap = std::move(onTap),
       .contentPadding = QMargins(kReceiptPad, 10, kReceiptPad, 10),
       .tileColor = QColor(Qt::transparent)});
  tile->setFixedHeight(tall ? kReceiptHeadTall : kReceiptHead);
  column->addWidget(tile);
  if (expanded) column->addWidget(receiptDetails(view));
  column->addStretch(1);
}

// Follows receiptDetails from top to bottom. A short head, two lines, no buyer and no discount
// give 66 + 1 + 8 + 26 + 8 + 0 + 26 + 88 + 8 + 1 + 8 + 52 + 30 + 12 = 334; collapsed, the same
// sale gives 66.
int SalesTaxReceiptCard::heightFor(const Sale& view, bool expanded) {
  const int head = receiptHeadIsTall(view) ? kReceiptHeadTall : kReceiptHead;
  if (!expanded) return head;
  // Subtotal and VAT, with the discount between them if there is one. The bold total is added
  // apart.
  const int kvRows = view.discount > 0 ? 3 : 2;
  return head + 1 + kReceiptGap + kReceiptChips + kReceiptGap + (receiptHasBuyer(view) ? kReceiptBuyer : 0) +
         kReceiptHeading + static_cast<int>(view.lines.size()) * kReceiptLine + kReceiptGap + 1 + kReceiptGap +
         kvRows * kReceiptKv + kReceiptKvBold + kReceiptBottom;
}

}  // namespace tamberlo
