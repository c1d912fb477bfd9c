#include "features/customer_display/display_label.hpp"

namespace tamberlo {

QLabel* displayLabel(const QString& text, const PosTextStyle& style, const char* objectName) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  style.applyTo(label);
  if (objectName) label->setObjectName(objectName);
  return label;
}

QLabel* displayLabel(const std::string& text, const PosTextStyle& style, const char* objectName) {
  return displayLabel(QString::fromStdString(text), style, objectName);
}

}  // namespace tamberlo
