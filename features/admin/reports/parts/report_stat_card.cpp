/*
 * Lays out one key figure as a row: the icon square at its own size, then label and value sharing
 * a column that takes the remaining width. The labels are kept so that the getters can read their
 * texts back.
 */
#include "features/admin/reports/parts/report_stat_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/admin/reports/parts/report_intro.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

ReportStatCard::ReportStatCard(const QString& label, const QString& value, const std::string& icon, bool emphasised,
                               QWidget* parent)
    : PosCard(pos_colors::kWhite, pos_colors::kLine, 16, parent) {
  setObjectName("report_stat_card");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(15, 15, 15, 15);  // 14 of padding inside the painted 1 px border
  row->setSpacing(12);
  // A 24 px icon in a 44 px box leaves 10 px around it.
  row->addWidget(
      reportIconBox(icon, pos_colors::color(pos_colors::kBrand), pos_colors::color(pos_colors::kBrandPale), 44, 24));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  label_ = new QLabel(label);
  label_->setObjectName("report_stat_label");
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 13, 600).applyTo(label_);
  value_ = new QLabel(value);
  value_->setObjectName("report_stat_value");
  // Emphasis changes colour and size together: 26 in the brand colour against 21 in ink, both at
  // weight 800.
  PosTheme::thai(pos_colors::color(emphasised ? pos_colors::kBrand : pos_colors::kInk), emphasised ? 26 : 21, 800)
      .applyTo(value_);
  texts->addWidget(label_);
  texts->addWidget(value_);
  row->addLayout(texts, 1);
}

QString ReportStatCard::label() const { return label_->text(); }
QString ReportStatCard::value() const { return value_->text(); }

}  // namespace tamberlo
