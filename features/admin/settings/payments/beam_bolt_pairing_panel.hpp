#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include <nlohmann/json.hpp>

#include "features/admin/settings/payments/payment_settings_services.hpp"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tamberlo {

// Binds a Beam Bolt+ terminal to this till with its pairing code, checks
// the connection, and offers the two repairs of an interrupted charge:
// cancelling it on the terminal and acknowledging a recorded bill again.
class BeamBoltPairingPanel : public QWidget {
  Q_OBJECT

 public:
  BeamBoltPairingPanel(PaymentSettingsServices& services, std::string storeId, QWidget* parent = nullptr);

  // The message line of an action's result.
  static QString resultMessage(const nlohmann::ordered_json& result);
  QString message() const;

 private:
  Future<void> run(std::string action);
  Future<nlohmann::ordered_json> perform(const std::string& action);
  void setBusy(bool busy);

  PaymentSettingsServices& services_;
  std::string storeId_;
  QLineEdit* code_ = nullptr;
  QPushButton* buttons_[4] = {};
  QProgressBar* progress_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace tamberlo
