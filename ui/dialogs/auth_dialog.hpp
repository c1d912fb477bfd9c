#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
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

// The dialog's column, under its heading.
QVBoxLayout* dialogColumn(AuthDialog* dialog, const QString& title, int spacing = 12);
// A grey explaining line, wrapped.
QLabel* dialogText(const QString& text);
// The title line above a field.
QLabel* fieldTitle(const QString& text);
// The red line under the fields, hidden until there is something to say.
void addErrorLine(QVBoxLayout* column, QLabel* error, const QString& objectName);
// The row of buttons at the bottom right; buttons go in as added.
QHBoxLayout* addActionRow(QVBoxLayout* column);

// A field that takes digits only, at most `maxDigits` of them; `masked`
// shows each as "•".
QLineEdit* makeDigitsField(int maxDigits, bool masked, QWidget* parent = nullptr);

// A secret field: each character shown as "•", no suggestions.
QLineEdit* makePasswordField(QWidget* parent = nullptr);

// The eye button of a password field; struck through while the text is hidden.
QIcon passwordEyeIcon(bool struck);

}  // namespace tamberlo
