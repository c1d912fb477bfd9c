/*
 * Makes centred, wrapping labels in a given style; the std::string overload converts from UTF-8
 * and passes on to the other. Labels come without a parent, so the caller must place them.
 */
#include "features/customer_display/display_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"

namespace tamberlo {

QLabel* displayLabel(const QString& text, const PosTextStyle& style, const char* objectName) {
  auto* label = new PosWrappedLabel(text);
  label->setAlignment(Qt::AlignCenter);
  style.applyTo(label);
  if (objectName) label->setObjectName(objectName);
  return label;
}

QLabel* displayLabel(const std::string& text, const PosTextStyle& style, const char* objectName) {
  return displayLabel(QString::fromStdString(text), style, objectName);
}

}  // namespace tamberlo
