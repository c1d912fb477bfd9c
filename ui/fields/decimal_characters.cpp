/*
 * Offers two ways to keep a field to digits and points: a validator that rejects an edit outright,
 * or a handler that strips it afterwards. Both rest on decimalCharactersOf().
 */
#include "ui/fields/decimal_characters.hpp"

#include <QLineEdit>
#include <QValidator>

namespace tamberlo {
namespace {

class DecimalTypingValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Equal sizes mean nothing was dropped: "1.2.3" passes, "12e3" does not.
    return decimalCharactersOf(input).size() == input.size() ? Acceptable : Invalid;
  }
};

}  // namespace

QString decimalCharactersOf(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  }
  return kept;
}

void refuseNonDecimalText(QLineEdit* field, std::function<void()> refused) {
  field->setValidator(new DecimalTypingValidator(field));
  QObject::connect(field, &QLineEdit::inputRejected, field, std::move(refused));
}

void keepDecimalCharacters(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    const QString kept = decimalCharactersOf(text);
    if (kept == text) return;
    // Read before setText() moves the cursor: "1a2" with the cursor at 2 becomes "12" with the
    // cursor at 1.
    const qsizetype cursor = decimalCharactersOf(text.left(field->cursorPosition())).size();
    field->setText(kept);
    field->setCursorPosition(static_cast<int>(cursor));
  });
}

}  // namespace tamberlo
