/*
 * Builds rows of touch buttons and reports each click by the key's own text. That text is also
 * stored as the "key" property, by which key() and setStrong() find a button, since the visible
 * label can differ from it.
 */
#include "features/customer_display/display_keypad.hpp"
#include "ui/controls/pos_buttons.hpp"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamberlo {

QString DisplayKeypad::keyLabel(const QString& key) {
  // Only a lone mark gets the circle; captions of several characters pass unchanged.
  if (key.size() == 1 && key.at(0).isMark()) return QString(QChar(0x25CC)) + key;
  return key;
}

std::vector<QString> displayKeysOf(const QString& row) {
  std::vector<QString> keys;
  // Going through UTF-32 keeps a surrogate pair together as one key, while a Thai vowel or tone
  // mark becomes a key of its own.
  for (const char32_t codePoint : row.toUcs4()) keys.push_back(QString::fromUcs4(&codePoint, 1));
  return keys;
}

DisplayKeypad::DisplayKeypad(const Rows& rows, std::function<void(const QString& key)> onKey, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const auto& row : rows) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    for (const QString& text : row) {
      auto* key = new QPushButton(keyLabel(text));
      key->setObjectName("display_key");
      key->setProperty("key", text);
      key->setFocusPolicy(Qt::NoFocus);
      key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      key->setMinimumSize(24, 36);
      setPosDisplayKey(key, PosDisplayKey::plain);
      // Callback and text are copied into the handler, so neither argument has to outlive the
      // constructor.
      connect(key, &QPushButton::clicked, this, [onKey, text] { onKey(text); });
      keys_.push_back(key);
      line->addWidget(key, 1);
    }
    column->addLayout(line, 1);
  }
}

void DisplayKeypad::setStrong(const QString& label) {
  // A text without a key is ignored.
  if (QPushButton* found = key(label)) setPosDisplayKey(found, PosDisplayKey::strong);
}

void DisplayKeypad::setKeysEnabled(bool enabled) {
  for (QPushButton* key : keys_) key->setEnabled(enabled);
}

// Expects the key's text, not its label, and returns the first match, or null.
QPushButton* DisplayKeypad::key(const QString& label) const {
  for (QPushButton* key : keys_) {
    if (key->property("key").toString() == label) return key;
  }
  return nullptr;
}

}  // namespace tamberlo
