#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;

namespace tamberlo {

// The customer's touch keys: rows that share the height equally, keys that
// share their row's width equally, translucent white with white labels.
// A combining mark is shown on a dotted circle so that it stays readable on
// its own; the key still gives the mark alone.
class DisplayKeypad : public QWidget {
  Q_OBJECT

 public:
  using Rows = std::vector<std::vector<QString>>;

  DisplayKeypad(const Rows& rows, std::function<void(const QString& key)> onKey, QWidget* parent = nullptr);

  // Drawn filled white with brand-red text.
  void setStrong(const QString& key);
  void setKeysEnabled(bool enabled);
  QPushButton* key(const QString& label) const;
  const std::vector<QPushButton*>& keys() const { return keys_; }

  // The label a key shows for its text.
  static QString keyLabel(const QString& key);

 private:
  std::vector<QPushButton*> keys_;
};

// A row of a keyboard text, one key per code point.
std::vector<QString> displayKeysOf(const QString& row);

}  // namespace tamberlo
