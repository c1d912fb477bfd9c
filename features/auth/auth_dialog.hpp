#pragma once

#include <QLineEdit>
#include <QWidget>
#include <any>

namespace tamberlo {

// The white rounded card of the sign-in dialogs, opened on a navigator.
class AuthDialog : public QWidget {
  Q_OBJECT

 public:
  AuthDialog(int width, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // Closes the dialog's route with a value.
  void closeWith(std::any result);
  // Back in the middle of its navigator at the size its content asks for
  // now (the navigator sizes a dialog only when it opens).
  void recenter();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int width_;
};

// A field that takes digits only, at most `maxDigits` of them; `masked`
// shows each as "•".
QLineEdit* makeDigitsField(int maxDigits, bool masked, QWidget* parent = nullptr);

// The eye button of a password field; struck through while the text is hidden.
QIcon passwordEyeIcon(bool struck);

}  // namespace tamberlo
