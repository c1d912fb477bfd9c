#pragma once

#include <QString>

class QLineEdit;

namespace tamberlo {

// Only the characters 0-9 and "." of a text, in order.
QString decimalCharactersOf(const QString& text);

// What is typed or pasted into the field keeps its 0-9 and "." and drops the
// rest, instead of refusing the whole edit; the cursor stays after the last
// character kept. Connected first, so the field's own `textEdited` handlers
// read the kept text from the field.
void keepDecimalCharacters(QLineEdit* field);

}  // namespace tamberlo
