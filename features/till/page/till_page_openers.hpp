#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "domain/models/catalog/product.hpp"
#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// What the custom-price dialog returns.
struct CustomPriceInput {
  std::string name;
  std::string price;
  std::string costPercent;
  bool hasVat = false;
};

// What the delivery page returns.
struct DeliveryQuote {
  double fee = 0;
  std::optional<double> km;
  std::optional<std::string> courierId;
  std::optional<std::string> courierName;
  std::optional<double> commission;
};

// The government co-payment calculator's two callbacks.
struct ThaiHelpCallbacks {
  std::function<void(int64_t governmentSatang)> onAmount;
  std::function<void()> onCleared;
};

// The screens of other subsystems that the till opens, given by the
// composition root. Each is given the page as its context; one that is not
// given answers none at once, as if the cashier closed it.
struct TillPageOpeners {
  std::function<Future<void>(QWidget*)> paySheet;
  std::function<Future<std::optional<Product>>(QWidget*, std::string barcode)> quickAddProduct;
  std::function<Future<std::optional<CustomPriceInput>>(QWidget*, double costPercent)> customPrice;
  std::function<Future<std::optional<Member>>(QWidget*)> memberPicker;
  std::function<Future<std::optional<DeliveryQuote>>(QWidget*, double currentFee)> deliveryMap;
  std::function<Future<void>(QWidget*)> salesHistory;
  std::function<Future<void>(QWidget*)> tillCalculator;
  std::function<Future<void>(QWidget*, ThaiHelpCallbacks)> thaiHelpCalculator;
  std::function<Future<void>(QWidget*)> shiftFlow;
  std::function<Future<void>(QWidget*)> cashMoveSheet;
  std::function<Future<void>(QWidget*, Product)> productEdit;
  std::function<Future<void>(QWidget*, std::string link)> memberJoinQr;
  // The shop's public member sign-up link; throws for a shop kept on this
  // device only.
  std::function<std::string(std::string storeId)> memberJoinUrl;
  // The cash drawer's outcome message.
  std::function<Future<std::string>()> cashDrawer;
  // The camera scanner; without one the page opens its own scan sheet.
  std::function<Future<std::optional<std::string>>(QWidget*)> barcodeScanner;

  Future<void> openPaySheet(QWidget* c) const { return paySheet ? paySheet(c) : Future<void>::done(); }
  Future<std::optional<Product>> openQuickAdd(QWidget* c, std::string code) const {
    return quickAddProduct ? quickAddProduct(c, std::move(code)) : Future<std::optional<Product>>::value({});
  }
  Future<std::optional<CustomPriceInput>> openCustomPrice(QWidget* c, double percent) const {
    return customPrice ? customPrice(c, percent) : Future<std::optional<CustomPriceInput>>::value({});
  }
  Future<std::optional<Member>> openMemberPicker(QWidget* c) const {
    return memberPicker ? memberPicker(c) : Future<std::optional<Member>>::value({});
  }
  Future<std::optional<DeliveryQuote>> openDeliveryMap(QWidget* c, double fee) const {
    return deliveryMap ? deliveryMap(c, fee) : Future<std::optional<DeliveryQuote>>::value({});
  }
  static Future<void> run(const std::function<Future<void>(QWidget*)>& opener, QWidget* c) {
    return opener ? opener(c) : Future<void>::done();
  }
};

}  // namespace tamberlo
