/*
 * Builds a number field from a label, a box holding the line edit with an optional suffix, and an
 * optional help line, and strips unwanted characters as the user types. The filter and the focus
 * look are signal handlers connected once in the constructor. Reading and writing the text go
 * straight to the line edit.
 */
#include "features/admin/parts/labelled_number_field.hpp"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/fields/pos_field_box.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

LabelledNumberField::LabelledNumberField(const QString& text, Options options, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(text)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(posWrappedLabel(options.label, 13, pos_colors::kSlate, 600));
  auto* box = new QFrame;
  box->setObjectName("numberFieldBox");
  setPosFieldBox(box);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(8, 0, 10, 0);
  row->addWidget(edit_, 1);
  if (!options.suffix.isEmpty()) row->addWidget(posWrappedLabel(options.suffix, 14, pos_colors::kSlate));
  layout->addWidget(box);
  if (!options.help.isEmpty()) {
    QLabel* help = posWrappedLabel(options.help, 12, pos_colors::kSlate);
    help->setMaximumHeight(help->fontMetrics().lineSpacing() * 2 + 4);
    layout->addWidget(help);
  }

  edit_->setObjectName(options.objectName);
  edit_->setInputMethodHints(options.allowed.contains('.') ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
  // The allowed characters are placed inside a regex class as they stand, so ranges work: with
  // "0-9." a pasted "1,2a5" becomes "125".
  const QRegularExpression dropped("[^" + options.allowed + "]");
  connect(edit_, &QLineEdit::textEdited, this, [this, dropped](const QString& typed) {
    QString kept = typed;
    kept.remove(dropped);
    // This cannot loop: textEdited fires for the user's edits only, not for setText.
    if (kept != typed) edit_->setText(kept);
  });
  selectZeroOnTap(edit_);
  // The edit is the context: the field may already be half torn down when
  // the last focus change arrives, so nothing is read through it.
  QLineEdit* edit = edit_;
  connect(qApp, &QApplication::focusChanged, edit, [edit, box](QWidget*, QWidget* now) {
    box->setProperty("focused", now == edit);
    // A style sheet does not re-evaluate a changed property by itself, so the box is polished
    // again.
    box->style()->unpolish(box);
    box->style()->polish(box);
  });
}

QString LabelledNumberField::text() const { return edit_->text(); }

// Bypasses the filter, which listens to user edits only; the caller passes text that is already in
// the allowed characters.
void LabelledNumberField::setText(const QString& text) { edit_->setText(text); }

}  // namespace tamberlo
