/*
 * Runs the digits formatter over the field after each edit, except while an input method is
 * composing. The formatter gets the last accepted value, kept in shown_, and the current text with
 * its selection; its answer is displayed if the text differs and becomes the new shown_.
 */
#include "ui/fields/committed_digits_field.hpp"

#include <QInputMethodEvent>

#include <algorithm>

namespace tamberlo {

namespace {

// Selections in TextEditingValue count UTF-8 bytes, while Qt counts UTF-16 units: in "ก1" the
// cursor position 2 becomes offset 4, as "ก" takes three bytes.
int utf8Offset(const QString& text, int position) { return static_cast<int>(text.left(position).toUtf8().size()); }

// The way back; a negative offset gives 0 and one past the end gives the text's length.
int qtPosition(const std::string& text, int offset) {
  if (offset < 0) return 0;
  return static_cast<int>(QString::fromStdString(text.substr(0, static_cast<size_t>(offset))).size());
}

}  // namespace

CommittedDigitsField::CommittedDigitsField(int maxLength, QWidget* parent) : QLineEdit(parent), formatter_(maxLength) {
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!composing_) applyFormatter();
  });
}

void CommittedDigitsField::inputMethodEvent(QInputMethodEvent* event) {
  // Text committed together with a new composition is left alone until the
  // composition ends.
  composing_ = !event->preeditString().isEmpty();
  // composing_ must be set before this call, since the base class can emit textEdited from inside
  // it.
  QLineEdit::inputMethodEvent(event);
  if (!composing_) applyFormatter();
}

TextEditingValue CommittedDigitsField::currentValue() const {
  const QString shownText = text();
  TextEditingValue value{.text = shownText.toStdString()};
  if (hasSelectedText()) {
    value.selectionBase = utf8Offset(shownText, selectionStart());
    value.selectionExtent = utf8Offset(shownText, selectionEnd());
  } else {
    value.selectionBase = value.selectionExtent = utf8Offset(shownText, cursorPosition());
  }
  return value;
}

void CommittedDigitsField::applyFormatter() {
  const TextEditingValue next = formatter_.formatEditUpdate(shown_, currentValue());
  // Leaving equal text alone spares the cursor and undo history, which setText() resets.
  if (next.text != text().toStdString()) display(next);
  shown_ = next;
}

void CommittedDigitsField::display(const TextEditingValue& value) {
  setText(QString::fromStdString(value.text));
  const int start = qtPosition(value.text, std::min(value.selectionBase, value.selectionExtent));
  const int end = qtPosition(value.text, std::max(value.selectionBase, value.selectionExtent));
  if (start == end) {
    setCursorPosition(end);
  } else {
    setSelection(start, end - start);
  }
}

}  // namespace tamberlo
