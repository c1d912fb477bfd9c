#pragma once

#include <QLineEdit>
#include <functional>

class QLabel;

namespace tamberlo {

// A length in millimetres between two bounds: a comma reads as a point, a
// number is clamped, and only a committed change is reported.
class MmField : public QWidget {
  Q_OBJECT

 public:
  MmField(const QString& label, double value, double minimum, double maximum, std::function<void(double)> onChange,
          QWidget* parent = nullptr);

  // A new value from the owner; the text follows unless it reads so already.
  void setValue(double value);
  // Reads the text: no number restores the value's text; a number is
  // clamped, shown, and reported when it differs from the value.
  void commit(const QString& text);

  // 12 shows as 12, 12.5 as 12.5: whole numbers without a point, else one decimal.
  static QString format(double value);

  QLineEdit* edit() const { return edit_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double value_;
  double minimum_;
  double maximum_;
  std::function<void(double)> onChange_;
  QLineEdit* edit_;
};

}  // namespace tamberlo
