/*
 * Builds one product's card and keeps it in step with a catalog index and a count sheet it does
 * not own. The constructor creates the widgets, setWide arranges them, and refresh and syncFields
 * fill them in. Typing leaves through the onText callback; the card writes nothing into the sheet,
 * so the callback's owner updates it and then calls refresh and syncFields. resizeEvent rearranges
 * the same widgets when the width crosses the threshold.
 */
#include "features/admin/stock/stock_count_card.hpp"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLineEdit>
#include <QResizeEvent>

#include "domain/models/common/record_text.hpp"
#include "features/admin/stock/stock_count_sheet.hpp"
#include "services/catalog/catalog_index.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/fields/decimal_characters.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kStockCountGreen = 0xFF15803D;
constexpr int kStockCountFieldHeight = 36;

// The height comes from the font's line spacing times the line count, so an empty text takes the
// same room as a full one and refresh does not shift the card. The font must be set first.
ElidedLabel* stockCountText(int size, int weight, QRgb colour, int lines = 1) {
  auto* label = new ElidedLabel({}, lines);
  label->setFont(PosTextStyle{.pixelSize = size, .weight = weight}.font());
  label->setTextColor(pos_colors::color(colour));
  label->setFixedHeight(QFontMetrics(label->font()).lineSpacing() * lines);
  return label;
}

QString stockCountUnit(const Product& product) {
  // A unit of nothing but spaces counts as missing and gets the default word; any other is shown
  // as stored, untrimmed.
  return trimWhitespace(product.unit).empty() ? QString("ชิ้น") : qs(product.unit);
}

}  // namespace

// index and sheet are kept as references and must outlive the card.
StockCountCard::StockCountCard(const CatalogIndex& index, const StockCountSheet& sheet, std::string productId,
                               bool wide, OnText onText, QWidget* parent)
    : QWidget(parent),
      index_(index),
      sheet_(sheet),
      productId_(std::move(productId)),
      onText_(std::move(onText)),
      wide_(wide) {
  setObjectName(qs("stockCountCard_" + productId_));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 4, 0, 5);
  auto* frame = new PosCard(pos_colors::kWhite, pos_colors::kLine, 14);
  outer->addWidget(frame);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(12, 8, 12, 10);
  layout->setSpacing(4);

  name_ = stockCountText(15, 700, pos_colors::kInk, 2);
  by_ = stockCountText(12, 400, pos_colors::kSlate);
  layout->addWidget(name_);
  layout->addWidget(by_);
  layout->addSpacing(2);

  profit_ = stockCountText(14, 600, pos_colors::kSlate);
  onRecord_ = stockCountText(14, 400, pos_colors::kInk);
  difference_ = stockCountText(14, 400, pos_colors::kSlate);
  // These computed values take the height of the input fields beside them, replacing the one-line
  // height set by stockCountText.
  for (ElidedLabel* value : {profit_, onRecord_, difference_}) {
    value->setFixedHeight(kStockCountFieldHeight);
    value->setAlignment(Qt::AlignCenter);
  }
  auto* money = new QHBoxLayout;
  money->setSpacing(8);
  money->addLayout(cell("ต้นทุน", makeField(cost)), 1);
  money->addLayout(cell("ราคาขาย", makeField(price)), 1);
  money->addLayout(cell("กำไร", profit_), 1);
  auto* stock = new QHBoxLayout;
  stock->setSpacing(8);
  stock->addLayout(cell("เดิม", onRecord_), 1);
  // The count is what is typed most: twice the width of its neighbours.
  stock->addLayout(cell("นับได้", makeField(counted)), 2);
  stock->addLayout(cell("ต่าง", difference_), 1);
  groups_ = new QBoxLayout(QBoxLayout::TopToBottom);
  groups_->addLayout(money, 1);
  groups_->addLayout(stock, 1);
  layout->addLayout(groups_);
  layout->addStretch(1);

  // Called directly because wide_ already holds this value, so resizeEvent would see no change and
  // leave the cells unarranged. It walks groups_, cells_ and labels_, which must be filled by now.
  setWide(wide);
  refresh();
  syncFields();
}

QLineEdit* StockCountCard::makeField(Field which) {
  auto* field = new QLineEdit;
  field->setObjectName(which == counted ? "stockCountCounted" : which == cost ? "stockCountCost" : "stockCountPrice");
  // The theme's compact field: 36 high.
  field->setProperty("posSize", "compact");
  field->setFixedHeight(kStockCountFieldHeight);
  field->setMinimumWidth(56);
  field->setAlignment(Qt::AlignCenter);
  field->setPlaceholderText("—");
  // The decimal keypad.
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  selectZeroOnTap(field);
  keepDecimalCharacters(field);
  // textEdited fires for the user's typing but not for setText, so values written by syncFields do
  // not come back as edits.
  connect(field, &QLineEdit::textEdited, this, [this, field, which] {
    if (onText_) onText_(productId_, which, field->text());
  });
  fields_[which] = field;
  return field;
}

// Records the caption and the layout for setWide to rearrange later. The returned layout has no
// parent until the caller adds it to a row.
QBoxLayout* StockCountCard::cell(const QString& label, QWidget* value) {
  auto* layout = new QBoxLayout(QBoxLayout::TopToBottom);
  layout->setSpacing(2);
  ElidedLabel* caption = stockCountText(12, 600, pos_colors::kSlate);
  caption->setText(label);
  labels_.push_back(caption);
  layout->addWidget(caption);
  layout->addWidget(value, 1);
  cells_.push_back(layout);
  return layout;
}

void StockCountCard::setWide(bool wide) {
  wide_ = wide;
  groups_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  groups_->setSpacing(wide ? 16 : 8);
  for (QBoxLayout* layout : cells_) {
    layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setSpacing(wide ? 6 : 2);
  }
  // In front of its value a label takes its own width; above it, the cell's.
  for (ElidedLabel* caption : labels_) {
    caption->setSizePolicy(wide ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    caption->setAlignment(wide ? Qt::AlignRight : Qt::AlignCenter);
    // In front of a field it stands on the field's middle.
    caption->setFixedHeight(wide ? kStockCountFieldHeight : QFontMetrics(caption->font()).lineSpacing());
    if (wide) {
      caption->setFixedWidth(caption->sizeHint().width());
    } else {
      // setFixedWidth set both the minimum and the maximum, so both must be released or the
      // caption would keep its wide-mode width.
      caption->setMinimumWidth(0);
      caption->setMaximumWidth(QWIDGETSIZE_MAX);
    }
  }
}

void StockCountCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = event->size().width() >= kWideFrom;
  // Only a crossing rearranges the card: 719 to 720 does, 720 to 900 does not.
  if (wide != wide_) setWide(wide);
}

void StockCountCard::refresh() {
  const Product* product = index_.byId(productId_);
  // A product no longer in the index leaves the card's last texts standing.
  if (product == nullptr) return;
  name_->setText(qs(product->name));
  const auto by = sheet_.countedBy().find(productId_);
  by_->setText(by == sheet_.countedBy().end() || by->second.empty() ? QString() : "โดย " + qs(by->second));

  const std::optional<double> profit = sheet_.profitOf(*product);
  profit_->setText(profit ? qs(StockCountSheet::pct(*profit)) + "%" : QString("—"));
  // Without a profit figure the dash is slate; zero counts as a gain and is green.
  profit_->setTextColor(pos_colors::color(!profit        ? pos_colors::kSlate
                                          : *profit >= 0 ? kStockCountGreen
                                                         : pos_colors::kError));

  onRecord_->setText(qs(StockCountSheet::qty(sheet_.onRecord(productId_))) + " " + stockCountUnit(*product));
  const std::optional<double> diff = sheet_.difference(productId_);
  const bool variance = sheet_.inVariance(productId_);
  // The plus is added here: a difference of 3 gets one, 0 and -2 do not.
  difference_->setText(!diff ? QString("—") : (*diff > 0 ? "+" : "") + qs(StockCountSheet::qty(*diff)));
  QFont font = difference_->font();
  font.setBold(variance);
  difference_->setFont(font);
  // Reading the difference here relies on inVariance being true only where difference returns a
  // value. A difference outside the variance stays slate and not bold.
  difference_->setTextColor(pos_colors::color(!variance   ? pos_colors::kSlate
                                              : *diff > 0 ? kStockCountGreen
                                                          : pos_colors::kError));
}

QString StockCountCard::fieldText(Field which) const {
  const Product* product = index_.byId(productId_);
  if (product == nullptr) return {};
  if (which == cost) return qs(StockCountSheet::strip(sheet_.costOf(*product)));
  if (which == price) return qs(StockCountSheet::strip(sheet_.priceOf(*product)));
  // No entry means not counted, which leaves the field blank and its placeholder showing. A count
  // of zero is an entry and is shown as a number.
  const auto found = sheet_.counted().find(productId_);
  return found == sheet_.counted().end() ? QString() : qs(StockCountSheet::strip(found->second));
}

// Skips a field whose text already matches, since setText would move the cursor to the end.
void StockCountCard::syncFields(bool keepFocused) {
  for (const Field which : {counted, cost, price}) {
    QLineEdit* field = fields_[which];
    const QString text = fieldText(which);
    if (field->text() == text || (keepFocused && field->hasFocus())) continue;
    // Both readNumber calls fill these flags before they are compared, as && runs left to right.
    // Comparing them too keeps a blank text apart from one that reads as a number.
    bool blank = false;
    bool sheetBlank = false;
    // "12." being typed reads as 12: it stays as typed.
    if (field->hasFocus() &&
        StockCountSheet::readNumber(field->text().toStdString(), &blank) ==
            StockCountSheet::readNumber(text.toStdString(), &sheetBlank) &&
        blank == sheetBlank) {
      continue;
    }
    field->setText(text);
  }
}

}  // namespace tamberlo
