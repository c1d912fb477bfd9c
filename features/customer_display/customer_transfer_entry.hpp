#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "features/customer_display/customer_display_services.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

class AccountNameEntry;

// Whether the status panel can build an entry for this request: it has an
// id and asks for one of the four fields.
bool isCustomerTransferRequest(const nlohmann::ordered_json& request);

// One field of a money transfer, filled in by the customer and sent to the
// till with the request's id: the bank from a list, the account number or
// the amount on a keypad, the account name on a keyboard. One entry serves
// one request id.
class CustomerTransferEntry : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxValue = 20;

  CustomerTransferEntry(CustomerDisplayServices& services, nlohmann::ordered_json request, QWidget* parent = nullptr);
  ~CustomerTransferEntry() override;

  // The same request again: what it shows is updated, the typing kept.
  void setRequest(nlohmann::ordered_json request);
  const QString& value() const { return value_; }
  bool busy() const { return busy_; }
  bool listOpen() const { return listOpen_; }
  const std::optional<QString>& message() const { return message_; }
  QPushButton* sendButton() const { return send_; }
  AccountNameEntry* nameEntry() const { return nameEntry_; }

  void pressKey(const QString& key);
  void toggleList();
  void chooseBank(const QString& bank);
  void submit();

 private:
  std::string text(const char* key) const;
  std::vector<std::string> banks() const;
  void rebuild();
  void refresh();
  QWidget* buildBankForm();
  QWidget* buildNumberForm();
  QWidget* buildNameForm();

  CustomerDisplayServices& services_;
  nlohmann::ordered_json request_;
  std::string field_;
  std::string requestId_;
  QString value_;
  bool busy_ = false;
  bool listOpen_ = false;
  std::optional<QString> message_;
  QLabel* title_;
  QVBoxLayout* formHolder_;
  QPointer<QWidget> form_;
  AccountNameEntry* nameEntry_ = nullptr;
  QLabel* messageLabel_;
  QPushButton* send_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
