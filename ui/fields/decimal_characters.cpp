#include "ui/fields/decimal_characters.hpp"

#include <QLineEdit>

namespace tamberlo {

QString decimalCharactersOf(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  }
  return kept;
}

void keepDecimalCharacters(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    const QString kept = decimalCharactersOf(text);
    if (kept == text) return;
    const qsizetype cursor = decimalCharactersOf(text.left(field->cursorPosition())).size();
    field->setText(kept);
    field->setCursorPosition(static_cast<int>(cursor));
  });
}

}  // namespace tamberlo
