/*
 * Declares a widget that keeps a chosen network as text beside a phone field, an amount field and
 * a fee box. The shared services are held by reference and must outlive the page, while the fees
 * are the page's own value.
 */
#pragma once

#include <QWidget>
#include <memory>

#include "domain/models/counter_services/shop_service_fees.hpp"
#include "features/till/counter_services/service_reply_ticker.hpp"
#include "features/till/counter_services/shop_services_context.hpp"

class QPushButton;

namespace tamberlo {

class FeeBox;
class ServiceField;

// The mobile top-up: network, phone and amount, typed here or by the
// customer on the display, then two cart lines.
class TopupPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kNetworks[] = {"AIS", "DTAC", "True", "MyCat"};

  TopupPage(ShopServicesContext& services, ShopServiceFees fees, QWidget* parent = nullptr);
  ~TopupPage() override;

  ServiceField* phoneField() const { return phone_; }
  ServiceField* amountField() const { return amount_; }
  const std::string& network() const { return network_; }
  FeeBox* feeBox() const { return feeBox_; }
  void chooseNetwork(const std::string& network);
  void addToCart();

 private:
  void changed();
  void syncCustomerDisplay();
  void pollReplies();
  void pickContact();
  void refreshChips();
  double amount() const;

  ShopServicesContext& services_;
  ShopServiceFees fees_;
  // Starts on an entry of kNetworks, so network() is not empty before a choice is made.
  std::string network_ = "AIS";
  ServiceField* phone_;
  ServiceField* amount_;
  FeeBox* feeBox_;
  std::vector<QPushButton*> chips_;
  ServiceReplyTicker ticker_;
  bool checking_ = false;
  // A callback that keeps a weak_ptr to this can tell whether the page still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
