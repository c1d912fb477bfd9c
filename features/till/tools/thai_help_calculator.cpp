/*
 * Builds a dialog card around one amount field and keeps its figures in step with the text. Each
 * change of the text goes through updateAmount, which first tells the owner through the callbacks
 * and then redraws the figures. Both steps parse the text anew, so no parsed amount is stored that
 * could go stale. The parsing, the split and the number format come from the thai_help_split
 * functions. showThaiHelpCalculator picks the layout from the window's height at opening and wraps
 * the card in a form dialog.
 */
#include "features/till/tools/thai_help_calculator.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "features/till/tools/thai_help_split.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/till_field_taps.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

// Both the card's limit and the width at which ContentScroll measures its content, so the two stay
// equal.
constexpr int kMaxWidth = 420;
constexpr double kCompactBelow = 760;
constexpr QRgb kBoxFill = 0xFFF7F9FC;

// No amount shows a dash, which keeps it apart from a real 0.
QString amountText(std::optional<int64_t> satang) {
  return satang ? "฿" + QString::fromStdString(formatThaiHelpBaht(*satang)) : QString("—");
}

QLabel* textLabel(const QString& text, PosTextStyle style, bool wrap = false) {
  auto* label = new QLabel(text);
  style.applyTo(label);
  label->setWordWrap(wrap);
  return label;
}

// An amount whose line is as high as a figure's, whatever it shows: the
// card is measured once, while it shows "—".
QLabel* figureLabel(PosTextStyle style) {
  // The sample text is there only to be measured: its height becomes the minimum, and rebuild()
  // replaces the text before the constructor returns.
  QLabel* label = textLabel("฿1,234.56", style);
  label->setMinimumHeight(label->sizeHint().height());
  return label;
}

// A rounded box in a fill and an optional border of its own.
class TintBox : public QWidget {
 public:
  TintBox(QColor fill, std::optional<QColor> border) : fill_(fill), border_(border) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border_ ? QPen(*border_, 1) : Qt::NoPen);
    painter.setBrush(fill_);
    // The half-pixel inset centres the 1-pixel border on the outermost pixels, so it is neither
    // clipped nor blurred across two rows.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  }

 private:
  QColor fill_;
  std::optional<QColor> border_;
};

// A box with a caption over an amount.
TintBox* figureBox(const QString& caption, QLabel* amount, int padding) {
  auto* box = new TintBox(color(kBoxFill), color(kLine));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(2);
  column->addWidget(textLabel(caption, {.color = color(kSlate), .pixelSize = 13, .weight = 600}));
  column->addWidget(amount);
  return box;
}

// Its content at full height, scrolling only when the card is cut short:
// the bar shows only when the content at the full width does not fit.
class ContentScroll : public QScrollArea {
 public:
  QSize sizeHint() const override {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    // QScrollArea caps its own hint at a multiple of the font height, which could cut the card
    // short even on a tall screen.
    return {kMaxWidth, neededHeight(kMaxWidth)};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // The full width is measured, not the viewport's: a visible bar narrows the viewport, the
    // texts could then wrap onto more lines and the bar would keep itself needed.
    setVerticalScrollBarPolicy(neededHeight(width()) <= height() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QScrollArea::resizeEvent(event);
  }

 private:
  int neededHeight(int w) const {
    const QWidget* content = widget();
    // Word-wrapped labels make the height depend on the width; a layout without them has just its
    // hint. A content widget has to be set by now.
    return content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
  }
};

// The field's "฿ " prefix.
QIcon bahtPrefix() {
  QPixmap pixmap(48, 48);
  // 48 device pixels at ratio 2 make a 24 by 24 icon, so the drawing below uses 24-unit
  // coordinates. The ratio has to be set before the painter opens.
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(color(kInk));
  painter.setFont(PosTextStyle{.pixelSize = 20, .weight = 700}.font());
  painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, "฿");
  painter.end();
  return QIcon(pixmap);
}

QLabel* walletIcon() {
  QPixmap pixmap(48, 48);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  paintMaterialIcon(painter, "account_balance_wallet", QRectF(0, 0, 24, 24), color(kBrand));
  painter.end();
  auto* icon = new QLabel;
  icon->setPixmap(pixmap);
  return icon;
}

}  // namespace

// The content sits in a scroll area and the close button below it, so the button stays in reach
// when the height is short. The field and the labels have to exist before rebuild() runs at the
// end, as it writes to them.
ThaiHelpCalculator::ThaiHelpCalculator(ThaiHelpCallbacks callbacks, bool compact, QWidget* parent)
    : TillDialogCard(kMaxWidth, parent), callbacks_(std::move(callbacks)) {
  setObjectName("thai_help_calculator");
  const int gap = compact ? 6 : 12;
  const int padding = compact ? 8 : 12;

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, compact ? 16 : 22, 20, 4);
  column->setSpacing(gap);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(walletIcon());
  titleRow->addWidget(textLabel("ใส่ยอดเงินรัฐที่จะใช้", {.color = color(kInk), .pixelSize = 20, .weight = 800}), 1);
  column->addLayout(titleRow);
  column->addWidget(
      textLabel("ไทยช่วยไทย 60:40 · เช็กว่าต้องเติมเงินอีกเท่าไร", {.color = color(kSlate), .pixelSize = 14}, true));

  auto* fieldColumn = new QVBoxLayout;
  fieldColumn->setSpacing(4);
  fieldColumn->addWidget(textLabel("เงินรัฐ (บาท)", {.color = color(kSlate), .pixelSize = 13, .weight = 600}));
  field_ = new QLineEdit;
  field_->setObjectName("thai_help_amount");
  field_->setFont(PosTextStyle{.pixelSize = 20, .weight = 700}.font());
  field_->addAction(bahtPrefix(), QLineEdit::LeadingPosition);
  // Only digits and the point get through; a comma typed is dropped.
  field_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), field_));
  field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  selectAllOnTap(field_);
  fieldColumn->addWidget(field_);
  error_ = textLabel({}, {.color = color(kError), .pixelSize = 12}, true);
  error_->setObjectName("thai_help_error");
  // Room for the error line is kept, so the figures do not jump.
  error_->setMinimumHeight(16);
  fieldColumn->addWidget(error_);
  column->addLayout(fieldColumn);

  auto* card = new TintBox(color(kBrandPale), color(kBrand));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(padding + 2, padding, padding + 2, padding);
  cardColumn->setSpacing(compact ? 4 : 6);
  cardColumn->addWidget(textLabel("คุณต้องเติมอีก", {.color = color(kBrandDeep), .pixelSize = 14, .weight = 700}));
  // Shows the same figure as customer_ below, as topUpTotal_ does with total_; rebuild() sets both
  // of each pair.
  topUp_ = figureLabel({.color = color(kBrand), .pixelSize = compact ? 30 : 36, .weight = 900});
  topUp_->setObjectName("thai_help_top_up");
  cardColumn->addWidget(topUp_);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  cardColumn->addWidget(divider);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(textLabel("ยอดรวมที่ใช้ได้", {.color = color(kInk), .pixelSize = 14, .weight = 600}), 1);
  topUpTotal_ = figureLabel({.color = color(kInk), .pixelSize = 18, .weight = 800});
  topUpTotal_->setObjectName("thai_help_card_total");
  totalRow->addWidget(topUpTotal_);
  cardColumn->addLayout(totalRow);
  column->addWidget(card);

  auto* parts = new QHBoxLayout;
  parts->setSpacing(gap);
  government_ = figureLabel({.color = color(kInk), .pixelSize = 20, .weight = 800});
  government_->setObjectName("thai_help_government");
  customer_ = figureLabel({.color = color(kBrand), .pixelSize = 20, .weight = 800});
  customer_->setObjectName("thai_help_customer");
  parts->addWidget(figureBox("ส่วนรัฐ 60%", government_, padding), 1);
  parts->addWidget(figureBox("ส่วนคุณ 40%", customer_, padding), 1);
  column->addLayout(parts);
  total_ = figureLabel({.color = color(kInk), .pixelSize = 20, .weight = 800});
  total_->setObjectName("thai_help_total");
  column->addWidget(figureBox("ยอดรวมที่ใช้ได้", total_, padding));
  column->addWidget(textLabel("คำนวณสัดส่วนเท่านั้น ไม่เปลี่ยนยอดรับชำระ และไม่ตรวจสิทธิหรือวงเงินโครงการ",
                              {.color = color(kSlate), .pixelSize = 12}, true));

  auto* scroll = new ContentScroll;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // This gives the scroll area ownership of the content and turns the content's background filling
  // on, so switching that off has to come after it.
  scroll->setWidget(content);
  // The card's white shows through.
  content->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, compact ? 8 : 12);
  outer->setSpacing(compact ? 4 : 8);
  outer->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 0, 20, 0);
  buttons->addStretch(1);
  QPushButton* close = makePosButton(PosButtonKind::text, "ปิด");
  close->setObjectName("thai_help_close");
  connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
  buttons->addWidget(close);
  outer->addLayout(buttons);

  // textChanged also fires when code sets the text, so the owner hears of that as well as of
  // typing.
  connect(field_, &QLineEdit::textChanged, this, [this] { updateAmount(); });
  // Submitting hides the keyboard.
  connect(field_, &QLineEdit::returnPressed, field_, [this] { field_->clearFocus(); });
  // Shows the dashes of the empty field; the owner is not called, as nothing was entered yet.
  rebuild();
}

void ThaiHelpCalculator::updateAmount() {
  sendAmount();
  rebuild();
}

void ThaiHelpCalculator::sendAmount() {
  // An empty text and a malformed one such as "1.2.3", which the validator lets through, both
  // count as cleared. Either callback may be left unset.
  if (const auto satang = parseSplitAmount(field_->text().toStdString())) {
    if (callbacks_.onAmount) callbacks_.onAmount(*satang);
  } else if (callbacks_.onCleared) {
    callbacks_.onCleared();
  }
}

void ThaiHelpCalculator::rebuild() {
  const QString text = field_->text();
  const auto satang = parseSplitAmount(text.toStdString());
  // With "100" in the field: 10000 satang, a customer's part of 6667 and a total of 16667, shown
  // as ฿66.67 and ฿166.67.
  const std::optional<ThaiHelpSplit> split = satang ? std::optional(calculateFromGovernment(*satang)) : std::nullopt;
  // An empty field has no amount either, but is no error.
  const bool invalid = !text.isEmpty() && !satang;
  error_->setText(invalid ? "ใส่ยอดตั้งแต่ 0 ทศนิยมไม่เกิน 2 ตำแหน่ง" : QString());
  // A style sheet does not react to a changed property by itself; unpolishing and polishing makes
  // it look again. This is done only when the state flips, not on each keystroke. An unset
  // property reads as false.
  if (field_->property("posError").toBool() != invalid) {
    field_->setProperty("posError", invalid);
    field_->style()->unpolish(field_);
    field_->style()->polish(field_);
  }
  auto part = [&split](int64_t ThaiHelpSplit::*field) {
    return amountText(split ? std::optional((*split).*field) : std::nullopt);
  };
  topUp_->setText(part(&ThaiHelpSplit::customer));
  topUpTotal_->setText(part(&ThaiHelpSplit::total));
  government_->setText(part(&ThaiHelpSplit::government));
  customer_->setText(part(&ThaiHelpSplit::customer));
  total_->setText(part(&ThaiHelpSplit::total));
}

Future<void> showThaiHelpCalculator(QWidget* context, ThaiHelpCallbacks callbacks) {
  const WindowMetrics metrics = WindowMetricsSource::at(context);
  // A height of 1000 with a keyboard of 300 leaves 700 and is compact; exactly 760 is not. A
  // keyboard that appears later does not change the layout.
  const bool compact = metrics.size.height() - metrics.keyboardInset < kCompactBelow;
  // The factory holds its own copy of the callbacks for when the dialog code calls it. The last
  // step drops the dialog's result, so the caller learns only that it closed.
  return showFormDialog<bool>(context,
                              [callbacks = std::move(callbacks), compact]() -> QWidget* {
                                return new ThaiHelpCalculator(callbacks, compact);
                              })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
