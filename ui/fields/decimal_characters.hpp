#pragma once

#include <QString>
#include <functional>

class QLineEdit;

namespace tamberlo {

// Only the characters 0-9 and "." of a text, in order.
QString decimalCharactersOf(const QString& text);

// What is typed or pasted into the field keeps its 0-9 and "." and drops the
// rest, instead of refusing the whole edit; the cursor stays after the last
// character kept. Connected first, so the field's own `textEdited` handlers
// read the kept text from the field.
void keepDecimalCharacters(QLineEdit* field);

// What a refused decimal field says.
inline constexpr const char* kDecimalFieldRefusal = "ใส่ได้เฉพาะตัวเลข 0-9 และจุดทศนิยม";

// The field takes only the characters 0-9 and ".": a key or a paste that
// brings anything else (an "e", a sign, a ",") is refused whole, the text
// staying as it was, and `refused` says so instead of the character going
// without a word (a typed "1e308" is not 1308). A text of two points is
// the save's to refuse. Texts set by the program are not checked.
void refuseNonDecimalText(QLineEdit* field, std::function<void()> refused);

}  // namespace tamberlo
