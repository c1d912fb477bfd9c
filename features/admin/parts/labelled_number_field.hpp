#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace tamberlo {

struct LabelledNumberFieldOptions {
  QString label;
  QString help;    // below the box, at most two lines; empty: none
  QString suffix;  // the unit after the text; empty: none
  // The characters an edit keeps; anything else is dropped from the whole text.
  QString allowed = "0-9.";
  QString objectName;  // of the line edit
};

// A bordered number field of the back-office forms: label above, a white
// box that turns brand red while focused, a tap on a zero selecting it.
class LabelledNumberField : public QWidget {
  Q_OBJECT

 public:
  using Options = LabelledNumberFieldOptions;

  LabelledNumberField(const QString& text, Options options, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  QString text() const;
  void setText(const QString& text);

 private:
  QLineEdit* edit_;
};

}  // namespace tamberlo
