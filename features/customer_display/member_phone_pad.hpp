#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "features/customer_display/customer_display_services.hpp"

class QLabel;

namespace tamberlo {

class DisplayKeypad;

// The customer types a phone number and sends it to the till, once.
class MemberPhonePad : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxDigits = 10;

  MemberPhonePad(CustomerDisplayServices& services, const std::optional<std::string>& prompt,
                 QWidget* parent = nullptr);

  // A new question in the same mode keeps the digits and the sent state.
  void setPrompt(const std::optional<std::string>& prompt);
  const QString& digits() const { return digits_; }
  bool sent() const { return sent_; }
  DisplayKeypad* keypad() const { return keypad_; }
  void press(const QString& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void confirm();
  void refresh();

  CustomerDisplayServices& services_;
  QString digits_;
  bool sent_ = false;
  QLabel* title_;
  QLabel* number_;
  QLabel* sentLine_;
  DisplayKeypad* keypad_;
};

}  // namespace tamberlo
