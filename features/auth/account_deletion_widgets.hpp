#pragma once

#include <QString>

#include "platform/async/future.hpp"

class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;

// Pieces the account deletion panels share.
namespace tamberlo::account_deletion_widgets {

QLabel* line(const QString& text, int size = 14, int weight = 400);
QLabel* title(const QString& text);
QWidget* divider();
QWidget* progressBar();
// Tells assistive technology that the label's text changed (a live region).
void announce(QLabel* label);
// Removes and deletes every item of the layout.
void clear(QLayout* layout);
// A dialog with "กลับ" (no) and "ยืนยัน" (yes); dismissing it is a no.
Future<bool> confirm(QWidget* context, const QString& title, const QString& text);

}  // namespace tamberlo::account_deletion_widgets
