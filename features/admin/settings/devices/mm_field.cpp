/*
 * Edits one bounded number as text. Typing changes nothing until commit() runs, on Enter or when
 * the field loses focus; it then parses, clamps, rewrites the text and reports through onChange_.
 * setValue() goes the other way, from the owner to the text, and reports nothing.
 */
#include "features/admin/settings/devices/mm_field.hpp"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

MmField::MmField(const QString& label, double value, double minimum, double maximum,
                 std::function<void(double)> onChange, QWidget* parent)
    : QWidget(parent), value_(value), minimum_(minimum), maximum_(maximum), onChange_(std::move(onChange)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(printer_settings_style::label(label, 13, pos_colors::kSlate, 600));
  edit_ = new QLineEdit(format(value));
  edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  edit_->setMinimumHeight(36);
  selectZeroOnTap(edit_);
  // Lets eventFilter() see the line edit's FocusOut, which is sent to edit_ and not to this
  // widget.
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::editingFinished, this, [this] { commit(edit_->text()); });
  layout->addWidget(edit_);
}

QString MmField::format(double value) {
  if (std::isfinite(value) && value == std::floor(value)) return QString::number(static_cast<long long>(value));
  return QString::number(value, 'f', 1);
}

void MmField::setValue(double value) {
  // An unchanged value returns early and leaves half-typed text in place.
  if (value == value_) return;
  value_ = value;
  if (edit_->text() != format(value)) edit_->setText(format(value));
}

void MmField::commit(const QString& text) {
  QString typed = text.trimmed();
  typed.replace(',', '.');
  bool number = false;
  const double read = typed.toDouble(&number);
  if (!number || !std::isfinite(read)) {
    edit_->setText(format(value_));
    return;
  }
  // With bounds 10 and 100, a typed 5 becomes 10 and the text shows 10. If the value was 10
  // already, only the text is corrected and onChange_ stays silent.
  const double clamped = std::clamp(read, minimum_, maximum_);
  edit_->setText(format(clamped));
  if (clamped == value_) return;
  value_ = clamped;
  if (onChange_) onChange_(clamped);
}

// A tap outside ends editing as well: the field loses focus.
bool MmField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::FocusOut) commit(edit_->text());
  return QWidget::eventFilter(watched, event);
}

}  // namespace tamberlo
