#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "features/admin/settings/payments/payment_settings_services.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tamberlo {

// The shop's side of linking its own Beam merchant account: the steps, the
// sign-up link, the connection request and its state as the card-terminal
// function reports it. Both actions call the function at once.
class BeamMerchantOnboardingPanel : public QWidget {
  Q_OBJECT

 public:
  BeamMerchantOnboardingPanel(PaymentSettingsServices& services, std::string storeId, std::string shopName,
                              bool canRequest, QWidget* parent = nullptr);

  // The line of a request status as the function names it.
  static QString statusText(const std::string& status);
  const std::string& status() const { return status_; }

 private:
  Future<void> run(bool submit);
  bool validate();
  void refresh();

  PaymentSettingsServices& services_;
  std::string storeId_;
  bool canRequest_;
  bool busy_ = false;
  std::string status_ = "unknown";
  std::string reviewNote_;
  QLabel* statusLine_ = nullptr;
  QLabel* reviewNoteLine_ = nullptr;
  QPushButton* check_ = nullptr;
  QWidget* form_ = nullptr;
  QLabel* staffLine_ = nullptr;
  QLineEdit* shop_ = nullptr;
  QLineEdit* contact_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* merchantId_ = nullptr;
  QLabel* fieldErrors_[3] = {};
  QCheckBox* consent_ = nullptr;
  QPushButton* submit_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace tamberlo
