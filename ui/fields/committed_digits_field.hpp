#pragma once

#include <QLineEdit>

#include "core/input/committed_digits_formatter.hpp"

namespace tamberlo {

// A one-line field that keeps only digits, at most maxLength, filtering
// only what an input method has committed: composed Thai input stays
// untouched until it is committed. The purchase-tax form uses it with 13
// for the Thai tax identification number.
class CommittedDigitsField : public QLineEdit {
 public:
  explicit CommittedDigitsField(int maxLength, QWidget* parent = nullptr);

 protected:
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void applyFormatter();
  TextEditingValue currentValue() const;
  void display(const TextEditingValue& value);

  CommittedDigitsFormatter formatter_;
  TextEditingValue shown_;
  bool composing_ = false;
};

}  // namespace tamberlo
