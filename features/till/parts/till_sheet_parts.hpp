#pragma once

#include <QString>
#include <any>
#include <functional>

class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace tamberlo {

// The pieces the till's form pages share.
namespace till_sheet {

// The form's scrolling column: the form page gives a form all its height.
QVBoxLayout* scrollingColumn(QWidget* form);

// The form's own header: a bold title and a close button.
QWidget* header(const QString& title, const QString& objectName, std::function<void()> onClose);

// The two-line field "หมายเหตุ (ถ้ามี)".
QPlainTextEdit* noteField(const QString& objectName);

// Pops the form's route with the result while it is on top.
void close(QWidget* form, std::any result = {});

}  // namespace till_sheet
}  // namespace tamberlo
