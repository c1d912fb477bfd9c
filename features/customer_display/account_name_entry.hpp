#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

class DisplayKeypad;

// The destination account name of a transfer: the card's name with one
// press, or typed on a keyboard with Thai, Thai-shifted, English, capital
// and number layouts. Every combining mark is a key of its own, and "ลบ"
// removes one code point.
class AccountNameEntry : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 120;  // UTF-16 code units

  AccountNameEntry(const QString& cardName, const QString& startingName, std::function<void(const QString&)> onChanged,
                   bool enabled, QWidget* parent = nullptr);

  const QString& value() const { return value_; }
  bool useCard() const { return useCard_; }
  const QString& layoutName() const { return layout_; }
  // Only which controls are live changes.
  void setCardName(const QString& cardName);
  void setEntryEnabled(bool enabled);
  void press(const QString& key);
  void chooseCard();
  void chooseOther();
  DisplayKeypad* keyboard() const { return keyboard_; }

  // The label of the layout switch in a layout.
  static QString switchLabel(const QString& layout);

 private:
  void change(const QString& next);
  void rebuild();
  void refresh();

  QString cardName_;
  QString value_;
  bool useCard_;
  QString layout_ = "TH";
  bool enabled_;
  std::function<void(const QString&)> onChanged_;
  QPushButton* cardChip_;
  QPushButton* otherChip_;
  QLabel* nameBox_;
  QLabel* note_;
  QVBoxLayout* keyboardHolder_;
  QPointer<DisplayKeypad> keyboard_;
};

}  // namespace tamberlo
