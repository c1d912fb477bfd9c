#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "features/customer_display/customer_display_services.hpp"

class QLabel;
class QPushButton;
class QScrollArea;

namespace tamberlo {

// A notice's title and body: its first line, trimmed ("แจ้งความเป็นส่วนตัว"
// when blank or missing), and the lines after it, trimmed.
struct ConsentNotice {
  QString title;
  QString body;
};
ConsentNotice splitConsentNotice(const std::optional<std::string>& notice);

// A notice from the till that the customer accepts or declines with one
// press; only the first press is sent. A new notice in the same mode (the
// till asks twice in a row) brings the buttons back; the same notice again
// keeps the answer.
class ServiceConsentPanel : public QWidget {
  Q_OBJECT

 public:
  ServiceConsentPanel(CustomerDisplayServices& services, const std::optional<std::string>& notice,
                      QWidget* parent = nullptr);

  void setNotice(const std::optional<std::string>& notice);
  bool answered() const { return answered_; }
  bool accepted() const { return accepted_; }
  QPushButton* acceptButton() const { return accept_; }
  void reply(bool accepted);

 private:
  void refresh();

  CustomerDisplayServices& services_;
  std::optional<std::string> notice_;
  bool answered_ = false;
  bool accepted_ = false;
  QLabel* title_;
  QScrollArea* bodyBox_;
  QLabel* body_;
  QWidget* buttons_;
  QPushButton* accept_;
  QPushButton* decline_;
  QLabel* answer_;
};

}  // namespace tamberlo
