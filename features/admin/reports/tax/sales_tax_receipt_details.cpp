/*
 * Turns a sale into ready texts once, in the constructor, and then paints them from top to bottom
 * without needing the sale again. heightFor adds up the same rows that paintEvent steps through,
 * so the two have to change together: a row painted but not counted would push the last total out
 * of the widget. The optional rows hang on the same tests in both places, hasBuyer for the buyer
 * and a discount above zero for the discount total. Later changes to the sale don't show; that
 * takes a new widget.
 */
#include "features/admin/reports/tax/sales_tax_receipt_details.hpp"

#include <QPainter>
#include <QPainterPath>
#include <map>
#include <utility>

#include "features/admin/reports/tax/sales_tax_texts.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/text/sales_history_format.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// kPad, kChipGap and kLineGap are horizontal distances, and kLinePad and kLineChipHeight lie
// inside a kLine row. The others are heights that heightFor sums.
constexpr int kPad = 14;
constexpr int kGap = 8;
constexpr int kChipHeight = 26;
constexpr int kChipGap = 6;
constexpr int kLineChipHeight = 20;
constexpr int kBuyer = 22;
constexpr int kHeading = 26;
constexpr int kLine = 44;
constexpr int kLinePad = 2;
constexpr int kLineGap = 8;
constexpr int kTotal = 26;
constexpr int kTotalBold = 30;
constexpr int kBottom = 12;

// The fonts are made once: a card is made each time one opens.
const QFont& detailsFont(int size, int weight) {
  // Adding to a std::map leaves references to its other entries valid, so paintEvent can hold on
  // to one font while asking for more.
  static std::map<std::pair<int, int>, QFont> fonts;
  auto found = fonts.find({size, weight});
  if (found == fonts.end())
    found = fonts.emplace(std::pair{size, weight}, PosTheme::thai(std::nullopt, size, weight).font()).first;
  return found->second;
}

// Either a name or a tax id is enough; one that is present but empty counts as missing.
bool hasBuyer(const Sale& view) {
  return (view.buyerName && !view.buyerName->empty()) || (view.buyerTaxId && !view.buyerTaxId->empty());
}

// Adds up the lines on one side of the VAT split. The bill's discount is not taken off, so the two
// sums together can exceed the receipt's total.
double sumOf(const Sale& view, bool vatExempt) {
  double sum = 0;
  for (const CartLine& line : view.lines) {
    if (line.vatExempt == vatExempt) sum += line.lineAmount();
  }
  return sum;
}

// A rounded pill in its colour over a 12 % tint of it, as wide as its text
// and `padding`; answers that width.
int paintChip(QPainter& painter, const QPoint& at, const QString& text, QRgb colour, int height, const QFont& font,
              int padding) {
  const int width = QFontMetrics(font).horizontalAdvance(text) + padding;
  const QRect box(at, QSize(width, height));
  QColor tint = QColor::fromRgba(colour);
  tint.setAlphaF(0.12);
  QPainterPath pill;
  pill.addRoundedRect(QRectF(box), height / 2.0, height / 2.0);
  // Smoothing is on only for the round ends and goes off again, so that later shapes are drawn
  // with the painter's plain edges.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(pill, tint);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(colour));
  painter.drawText(box, Qt::AlignCenter, text);
  return width;
}

// Text in its font and colour at the left of the box, cut with an ellipsis
// to it.
void paintText(QPainter& painter, const QRect& box, const QString& text, const QFont& font, QRgb colour) {
  painter.setFont(font);
  painter.setPen(pos_colors::color(colour));
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

// An amount at the right of the box, whole: the texts beside it leave it
// its room.
void paintAmount(QPainter& painter, const QRect& box, const QString& text, const QFont& font, QRgb colour) {
  painter.setFont(font);
  painter.setPen(pos_colors::color(colour));
  painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
}

void paintDivider(QPainter& painter, int left, int top, int width) {
  painter.fillRect(QRect(left, top, width, 1), pos_colors::color(pos_colors::kLine));
}

}  // namespace

SalesTaxReceiptDetails::SalesTaxReceiptDetails(const Sale& view, QWidget* parent) : QWidget(parent) {
  setObjectName("sales_tax_card_details");
  setFixedHeight(heightFor(view));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The first two chips stay even when their sum is zero. The discount chip shares their row, so
  // it adds nothing to the height.
  chips_ = {{"มี VAT " + historyMoney(sumOf(view, false)), kSalesTaxVatGreen},
            {"ไม่มี VAT " + historyMoney(sumOf(view, true)), kSalesTaxNoVatAmber}};
  if (view.discount > 0) chips_.push_back({"ส่วนลด " + historyMoney(view.discount), pos_colors::kSlate});
  if (hasBuyer(view)) {
    // A buyer known only by tax id gets "-" for the name, followed by the id. The text is
    // therefore non-empty exactly when hasBuyer is true, which paintEvent relies on.
    buyer_ = "ผู้ขอใบกำกับ: " + (view.buyerName && !view.buyerName->empty() ? qs(*view.buyerName) : QString("-"));
    if (view.buyerTaxId && !view.buyerTaxId->empty()) buyer_ += " · " + qs(*view.buyerTaxId);
  }
  for (const CartLine& line : view.lines) {
    QString detail = historyMoney(line.qty) + " " + qs(line.unit) + " × " + historyMoney(line.unitPrice);
    if (line.discount > 0) detail += " (−" + historyMoney(line.discount) + ")";
    lines_.push_back({qs(line.name), detail, historyMoney(line.lineAmount()), line.vatExempt});
  }
  // The keys are string literals, so the string_view kept in each Total stays valid as long as the
  // program runs.
  totals_.push_back({"subtotal", "ยอดก่อนหักส่วนลด", historyMoney(view.subtotal), pos_colors::kInk, false});
  if (view.discount > 0)
    totals_.push_back({"discount", "ส่วนลด", "-" + historyMoney(view.discount), pos_colors::kInk, false});
  totals_.push_back({"vat", "ภาษีมูลค่าเพิ่ม", historyMoney(view.vatAmount), kSalesTaxVatRed, false});
  totals_.push_back({"total", "ยอดสุทธิ", historyMoney(view.total), pos_colors::kInk, true});
}

int SalesTaxReceiptDetails::heightFor(const Sale& view) {
  // Two sale lines without discount or buyer give 1 + 8 + 26 + 8 + 26 + 88 + 8 + 1 + 8 + 82 + 12 =
  // 268. A discount adds a 26 row and a buyer a 22 row, which makes 316.
  const int totals = (view.discount > 0 ? 3 : 2) * kTotal + kTotalBold;
  return 1 + kGap + kChipHeight + kGap + (hasBuyer(view) ? kBuyer : 0) + kHeading +
         static_cast<int>(view.lines.size()) * kLine + kGap + 1 + kGap + totals + kBottom;
}

QString SalesTaxReceiptDetails::total(std::string_view key) const {
  for (const Total& total : totals_) {
    if (total.key == key) return total.value;
  }
  return {};
}

void SalesTaxReceiptDetails::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int left = kPad;
  // A widget narrower than its two side paddings would otherwise give a negative width.
  const int width = std::max(0, this->width() - 2 * kPad);
  int top = 0;
  paintDivider(painter, left, top, width);
  top += 1 + kGap;
  int x = left;
  for (const Chip& chip : chips_) {
    // A chip starting at 14 and 100 wide puts the next one at 120.
    x += paintChip(painter, {x, top}, chip.text, chip.colour, kChipHeight, detailsFont(12, 700), 20) + kChipGap;
  }
  top += kChipHeight + kGap;
  if (!buyer_.isEmpty()) {
    paintText(painter, {left, top, width, kBuyer}, buyer_, detailsFont(13, 600), pos_colors::kInk);
    top += kBuyer;
  }
  paintText(painter, {left, top, width, kHeading}, "สินค้าในใบเสร็จ", detailsFont(13, 800), pos_colors::kInk);
  top += kHeading;
  const QFont& chipFont = detailsFont(11, 700);
  for (const Line& line : lines_) {
    // The name over its detail; the amount over a compact VAT chip.
    const QString chip = line.vatExempt ? "ไม่มี VAT" : "มี VAT";
    // The row's 44 less its padding of 2 above and below leaves two halves of 20, the same as the
    // line chip's height.
    const int half = (kLine - 2 * kLinePad) / 2;
    const int rowTop = top + kLinePad;
    // The wider of amount and chip sets the room for both texts: at a width of 300 with a 60
    // amount and a 50 chip, name and detail get 300 − 60 − 8 = 232.
    const int right = std::max(QFontMetrics(detailsFont(13, 700)).horizontalAdvance(line.amount),
                               QFontMetrics(chipFont).horizontalAdvance(chip) + 14);
    const int texts = std::max(0, width - right - kLineGap);
    paintText(painter, {left, rowTop, texts, half}, line.name, detailsFont(13, 700), pos_colors::kInk);
    paintText(painter, {left, rowTop + half, texts, half}, line.detail, detailsFont(12, 400), pos_colors::kSlate);
    paintAmount(painter, {left, rowTop, width, half}, line.amount, detailsFont(13, 700), pos_colors::kInk);
    // The 14 has to equal the padding passed to paintChip, or the chip would miss the right edge.
    const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip) + 14;
    paintChip(painter, {left + width - chipWidth, rowTop + half + (half - kLineChipHeight) / 2}, chip,
              line.vatExempt ? kSalesTaxNoVatAmber : kSalesTaxVatGreen, kLineChipHeight, chipFont, 14);
    top += kLine;
  }
  top += kGap;
  paintDivider(painter, left, top, width);
  top += 1 + kGap;
  for (const Total& total : totals_) {
    const int height = total.bold ? kTotalBold : kTotal;
    const QFont& valueFont = total.bold ? detailsFont(16, 800) : detailsFont(14, 600);
    // The value is measured first so that a long label is cut short instead of running under it.
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(total.value);
    paintText(painter, {left, top, std::max(0, width - valueWidth - kLineGap), height}, total.label,
              total.bold ? detailsFont(14, 800) : detailsFont(14, 400),
              total.bold ? pos_colors::kInk : pos_colors::kSlate);
    paintAmount(painter, {left, top, width, height}, total.value, valueFont, total.accent);
    top += height;
  }
}

}  // namespace tamberlo
