/*
 * Lays out one figure as a framed card: an icon box on the left, and beside it a small label above
 * a large value. Emphasis changes only the value, which is then drawn in the brand colour at size
 * 26 instead of 21. Both getters read the text back from the labels, so no second copy is kept.
 */
#include "features/admin/reports/report_stat_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/admin/reports/report_intro.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_theme.hpp"

namespace tamberlo {

ReportStatCard::ReportStatCard(const QString& label, const QString& value, const std::string& icon, bool emphasised,
                               QWidget* parent)
    : QFrame(parent) {
  setObjectName("report_stat_card");
  // Qt style sheets write `::` in a class name as `--`. Naming the class keeps the border off the
  // labels inside, since QLabel is a QFrame too.
  setStyleSheet("tamberlo--ReportStatCard { background: white; border: 1px solid #DCE2EB; border-radius: 16px; }");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(12);
  row->addWidget(reportIconBox(icon, pos_colors::color(pos_colors::kBrand), pos_colors::color(pos_colors::kBrandPale),
                               44, 24));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  label_ = new QLabel(label);
  label_->setObjectName("report_stat_label");
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 13, 600).applyTo(label_);
  value_ = new QLabel(value);
  value_->setObjectName("report_stat_value");
  PosTheme::thai(pos_colors::color(emphasised ? pos_colors::kBrand : pos_colors::kInk), emphasised ? 26 : 21, 800)
      .applyTo(value_);
  texts->addWidget(label_);
  texts->addWidget(value_);
  row->addLayout(texts, 1);
}

QString ReportStatCard::label() const { return label_->text(); }
QString ReportStatCard::value() const { return value_->text(); }

}  // namespace tamberlo
