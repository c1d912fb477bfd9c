/*
 * Builds the text rows of report panels and the text for an empty one. The constructor lays out an
 * optional dot and three labels in one horizontal row, and the getters read straight from those
 * labels, so no second copy of the texts is kept.
 */
#include "features/admin/reports/report_data_row.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/elided_label.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_theme.hpp"

namespace tamberlo {

ReportDataRow::ReportDataRow(const QString& title, const QString& middle, const QString& value,
                             std::optional<QColor> dot, QWidget* parent)
    : QWidget(parent) {
  setObjectName("report_data_row");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  if (dot) {
    auto* mark = new QLabel;
    mark->setFixedSize(10, 10);
    // A radius of half the 10 px side turns the square into a circle.
    mark->setStyleSheet(QString("background: %1; border-radius: 5px;").arg(dot->name()));
    row->addWidget(mark, 0, Qt::AlignVCenter);
  }
  title_ = new QLabel(title);
  title_->setWordWrap(true);
  // Caps the height of the wrapped title; text that needs more than 44 px is cut off.
  title_->setMaximumHeight(44);
  // Ignored drops the label's own width hint, so long texts cannot upset the 5 to 3 split. In a
  // 504 px row without a dot, 88 px for the value and two 8 px gaps leave 400 px: 250 for the
  // title and 150 for the middle.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 13, 700).applyTo(title_);
  middle_ = new QLabel(middle);
  middle_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  middle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 12, 600).applyTo(middle_);
  value_ = new QLabel(value);
  value_->setObjectName("report_row_value");
  value_->setFixedWidth(88);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 13, 700).applyTo(value_);
  row->addWidget(title_, 5);
  row->addWidget(middle_, 3);
  row->addWidget(value_);
}

QString ReportDataRow::title() const { return title_->text(); }
QString ReportDataRow::middle() const { return middle_->text(); }
QString ReportDataRow::value() const { return value_->text(); }

QLabel* reportEmptyText(const QString& text, const char* key) {
  auto* label = new QLabel(text);
  // The key becomes the object name, by which the label can be found.
  label->setObjectName(key);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 13, 500).applyTo(label);
  return label;
}

}  // namespace tamberlo
