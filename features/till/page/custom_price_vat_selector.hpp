#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

namespace tamberlo {

// One option of the VAT choice: a tap, Enter or Space (repeats too) calls
// back with its flag, also when it is already the selected one. It is
// announced as a button whose checked state is the selection.
class CustomPriceVatOption : public QAbstractButton {
  Q_OBJECT

 public:
  CustomPriceVatOption(const QString& label, bool flag, QWidget* parent = nullptr);

  bool flag() const { return flag_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // The selection follows the selector's value, never a click of its own.
  void nextCheckState() override {}

 private:
  bool flag_;
};

// `CustomPriceVatSelector`: "มี VAT" then "ไม่มี VAT", of equal width.
class CustomPriceVatSelector : public QWidget {
  Q_OBJECT

 public:
  CustomPriceVatSelector(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  bool value() const { return value_; }
  void setValue(bool value);

 private:
  CustomPriceVatOption* option(const QString& label, bool flag, const char* key);

  bool value_;
  std::function<void(bool)> onChanged_;
  CustomPriceVatOption* yes_;
  CustomPriceVatOption* no_;
};

}  // namespace tamberlo
