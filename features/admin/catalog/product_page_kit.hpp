#pragma once

#include <QAbstractButton>
#include <QString>
#include <chrono>

#include "platform/async/future.hpp"

class QLabel;
class QLineEdit;

namespace tamberlo {

// Replaces the notice on screen; nothing when the page has no host.
void productPageNotice(const QWidget* context, const QString& text,
                       std::chrono::milliseconds duration = std::chrono::seconds(4));

// A question with "ยกเลิก" and the confirming button: true only when that
// button was pressed.
Future<bool> askProductQuestion(QWidget* context, const QString& title, const QString& text, const QString& confirm,
                                const char* objectName);

// A field for a decimal number: a key or a paste that brings anything but
// 0-9 and "." is refused with a notice that says so, a decimal keypad, and
// a tap on a text that reads as 0 selects it so typing replaces it.
void makeDecimalField(QLineEdit* field);

// A themed label.
QLabel* productLabel(const QString& text, int size, QRgb color, int weight = 400);

// A rounded row with its label and a switch; a tap anywhere flips it.
class ProductOptionToggle : public QAbstractButton {
  Q_OBJECT

 public:
  ProductOptionToggle(const QString& label, bool on, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tamberlo
