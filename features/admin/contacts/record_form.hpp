#pragma once

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace tamberlo {

// The form of a record's editor page: a scrolling column of labelled fields
// that ends with an error line and "บันทึก".

// Fills `body` with the scrolling column and gives its layout.
QVBoxLayout* recordFormColumn(QWidget* body);
// A field's caption.
QLabel* addRecordFormLabel(QVBoxLayout* form, const QString& text);
// A captioned line edit named `key`.
QLineEdit* addRecordField(QVBoxLayout* form, const char* key, const QString& label, const QString& placeholder);
// The hidden error line, of `errorWeight`, then the save button; gives the error line.
QLabel* endRecordForm(QVBoxLayout* form, const char* errorKey, int errorWeight, const char* saveKey,
                      const std::function<void()>& save);

}  // namespace tamberlo
