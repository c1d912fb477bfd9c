/*
 * Shows one centred, wrapping message, held in the vertical middle by equal stretches above and
 * below it. The constructor and later updates both go through setMessage, and message() reads the
 * text back from the label, so the label is the only copy.
 */
#include "features/customer_display/input_panel_stand_in.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/pos_theme.hpp"

namespace tamberlo {

InputPanelStandIn::InputPanelStandIn(const QString& panelName, const std::optional<std::string>& message,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(panelName);
  auto* column = new QVBoxLayout(this);
  column->addStretch();
  message_ = new QLabel;
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  PosTheme::thai(Qt::white, 22, 700).applyTo(message_);
  column->addWidget(message_);
  column->addStretch();
  setMessage(message);
}

void InputPanelStandIn::setMessage(const std::optional<std::string>& message) {
  // No message becomes empty text; the label stays in the layout.
  message_->setText(QString::fromStdString(message.value_or("")));
}

QString InputPanelStandIn::message() const { return message_->text(); }

}  // namespace tamberlo
