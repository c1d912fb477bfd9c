/*
 * Shows a label, a value and a hint stacked in a card whose height follows its width. The wrapped
 * heights are measured once per width and kept, and both the layout's height questions and the
 * painting read them through heightsAt. setFigure drops the kept heights whenever a text changes,
 * so the next question measures again.
 */
#include "features/admin/reports/tax/sales_tax_stat.hpp"

#include <QPainter>

#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kStatPadX = 14;
constexpr int kStatPadY = 12;
constexpr int kStatGap = 2;
constexpr int kStatNarrowest = 120;

struct StatFonts {
  QFont label = PosTheme::thai(std::nullopt, 12, 600).font();
  QFont value = PosTheme::thai(std::nullopt, 16, 800).font();
  QFont hint = PosTheme::thai(std::nullopt, 12, 400).font();
};

// The fonts are made on the first call, since QFont needs the application object to exist.
const StatFonts& statFonts() {
  static const StatFonts fonts;
  return fonts;
}

// Measuring and drawing share these flags; with different ones the text would wrap differently
// from the height reserved for it.
constexpr int kStatWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

int wrappedHeight(const QFont& font, const QString& text, int width) {
  const QFontMetrics metrics(font);
  // An empty text still takes one line, so a card doesn't jump when its value or hint arrives.
  if (text.isEmpty()) return metrics.height();
  return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), kStatWrap, text).height();
}

}  // namespace

SalesTaxStat::SalesTaxStat(const QString& label, QRgb colour, QWidget* parent)
    : PosCard(pos_colors::kWhite, pos_colors::kLine, 14, parent), label_(label), colour_(colour) {
  setObjectName("sales_tax_stat");
  setAccessibleName(label_);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void SalesTaxStat::setFigure(const QString& value, const QString& hint) {
  if (value == value_ && hint == hint_) return;
  value_ = value;
  hint_ = hint;
  heights_ = {};
  // The new texts may wrap to another height, so the layout has to ask again; update alone would
  // only repaint.
  updateGeometry();
  update();
}

const SalesTaxStat::Heights& SalesTaxStat::heightsAt(int contentWidth) const {
  if (heights_.width != contentWidth) {
    const StatFonts& fonts = statFonts();
    heights_ = {.width = contentWidth,
                .label = wrappedHeight(fonts.label, label_, contentWidth),
                .value = wrappedHeight(fonts.value, value_, contentWidth),
                .hint = wrappedHeight(fonts.hint, hint_, contentWidth)};
  }
  return heights_;
}

int SalesTaxStat::heightForWidth(int width) const {
  // At a width of 148 the texts get 120. If they measure 18, 24 and 18, the card is 24 + 60 + 4 =
  // 88 high.
  const Heights& h = heightsAt(width - 2 * kStatPadX);
  return 2 * kStatPadY + h.label + h.value + h.hint + 2 * kStatGap;
}

QSize SalesTaxStat::sizeHint() const {
  const int width = std::max(kStatNarrowest, this->width());
  return {width, heightForWidth(width)};
}

QSize SalesTaxStat::minimumSizeHint() const { return {kStatNarrowest, heightForWidth(kStatNarrowest)}; }

void SalesTaxStat::paintEvent(QPaintEvent* event) {
  PosCard::paintEvent(event);
  QPainter painter(this);
  const StatFonts& fonts = statFonts();
  const int width = this->width() - 2 * kStatPadX;
  const Heights& h = heightsAt(width);
  int top = kStatPadY;
  // Each call moves top down past its text, so the order of the calls is the order on the card.
  const auto draw = [&](const QFont& font, QRgb colour, const QString& text, int height) {
    painter.setFont(font);
    painter.setPen(pos_colors::color(colour));
    painter.drawText(QRect(kStatPadX, top, width, height), kStatWrap, text);
    top += height + kStatGap;
  };
  draw(fonts.label, pos_colors::kSlate, label_, h.label);
  draw(fonts.value, colour_, value_, h.value);
  draw(fonts.hint, pos_colors::kSlate, hint_, h.hint);
}

}  // namespace tamberlo
