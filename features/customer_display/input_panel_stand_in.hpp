#pragma once

#include <QWidget>
#include <optional>
#include <string>

class QLabel;

namespace tamberlo {

// Holds the place of one of the customer's input panels, named after it
// and showing the till's message, until the panel itself is built.
class InputPanelStandIn : public QWidget {
  Q_OBJECT

 public:
  InputPanelStandIn(const QString& panelName, const std::optional<std::string>& message, QWidget* parent = nullptr);

  void setMessage(const std::optional<std::string>& message);
  QString message() const;

 private:
  QLabel* message_;
};

}  // namespace tamberlo
