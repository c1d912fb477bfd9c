/*
 * Builds two small pieces of the report pages: a card that stacks caption, value and note, and a
 * search field. The three texts come from one helper that sets name, size rule and type style, and
 * the tile's getters read them back from the labels.
 */
#include "features/admin/reports/parts/report_figure_tile.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/icons/material_icons.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QLabel* figureText(const QString& text, int size, int weight, QColor colour, const char* key) {
  auto* label = new QLabel(text);
  label->setObjectName(key);
  // The text's width is left out of the layout, so a long figure cannot force its tile wider than
  // the space the page gives it.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  PosTheme::thai(colour, size, weight).applyTo(label);
  return label;
}

}  // namespace

ReportFigureTile::ReportFigureTile(const QString& caption, const QString& value, const QString& note, QColor colour,
                                   QWidget* parent)
    : PosCard(pos_colors::kWhite, pos_colors::kLine, 14, parent) {
  setObjectName("report_figure_tile");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 13, 15, 13);  // the padding inside the painted 1 px border
  column->setSpacing(2);
  caption_ = figureText(caption, 12, 600, pos_colors::color(pos_colors::kSlate), "report_figure_caption");
  // The default QColor() is invalid and means no colour was asked for, so the value falls back to
  // the dark ink.
  value_ = figureText(value, 22, 800, colour.isValid() ? colour : pos_colors::color(pos_colors::kInk),
                      "report_figure_value");
  note_ = figureText(note, 11, 400, pos_colors::color(pos_colors::kSlate), "report_figure_note");
  column->addWidget(caption_);
  column->addWidget(value_);
  column->addWidget(note_);
}

QString ReportFigureTile::caption() const { return caption_->text(); }
QString ReportFigureTile::value() const { return value_->text(); }
QString ReportFigureTile::note() const { return note_->text(); }

// The field is returned without a parent; the caller places it in a layout or otherwise takes
// ownership, and finds it by `key`.
QLineEdit* makeReportSearchField(const QString& hint, const char* key) {
  auto* field = new QLineEdit;
  field->setObjectName(key);
  field->setPlaceholderText(hint);
  field->setMinimumHeight(44);
  field->setClearButtonEnabled(true);
  field->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  return field;
}

}  // namespace tamberlo
