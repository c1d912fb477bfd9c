/*
 * Builds a card of three stacked labels: a caption given at construction, and a value and hint
 * that stay empty until setFigure fills them. The labels themselves hold the texts, so the getters
 * return what is on show.
 */
#include "features/admin/reports/sales_tax_stat.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/pos_theme.hpp"

namespace tamberlo {
namespace {

QLabel* statText(int size, int weight, QRgb colour, const char* key) {
  auto* label = new QLabel;
  label->setObjectName(key);
  // Keeps a text that looks like markup from being rendered as such.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  PosTheme::thai(pos_colors::color(colour), size, weight).applyTo(label);
  return label;
}

}  // namespace

SalesTaxStat::SalesTaxStat(const QString& label, QRgb colour, QWidget* parent)
    : PosCard(pos_colors::kWhite, pos_colors::kLine, 14, parent) {
  setObjectName("sales_tax_stat");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(2);
  label_ = statText(12, 600, pos_colors::kSlate, "sales_tax_stat_label");
  label_->setText(label);
  value_ = statText(16, 800, colour, "sales_tax_stat_value");
  hint_ = statText(12, 400, pos_colors::kSlate, "sales_tax_stat_hint");
  column->addWidget(label_);
  column->addWidget(value_);
  column->addWidget(hint_);
}

// Replaces both texts together, so an empty hint clears the one before.
void SalesTaxStat::setFigure(const QString& value, const QString& hint) {
  value_->setText(value);
  hint_->setText(hint);
}

QString SalesTaxStat::label() const { return label_->text(); }
QString SalesTaxStat::value() const { return value_->text(); }
QString SalesTaxStat::hint() const { return hint_->text(); }

}  // namespace tamberlo
