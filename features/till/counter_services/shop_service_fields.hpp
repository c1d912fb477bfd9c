#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;

namespace tamberlo {

// What a counter-service field takes from the keyboard. The digit limits
// apply to typing only: a value set by code (a customer's reply, a saved
// contact) is kept whole.
struct ServiceFieldRule {
  enum class Kind { text, digits, decimal } kind = Kind::text;
  int maxDigits = 0;  // digits: at most this many typed, 0 for no limit
};

// A caption over a line edit. A decimal or digits field whose text reads as
// 0 has its whole text selected by a tap, so that typing replaces it.
class ServiceField : public QWidget {
  Q_OBJECT

 public:
  ServiceField(const QString& caption, ServiceFieldRule rule, const char* objectName, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  std::string text() const;
  void setText(const std::string& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ServiceFieldRule rule_;
  QLineEdit* edit_;
};

// A label in the counter services' type: 14 px ink unless told otherwise.
QLabel* serviceLabel(const QString& text, int pixelSize = 14, int weight = 400, QRgb color = 0xFF172139);

}  // namespace tamberlo
