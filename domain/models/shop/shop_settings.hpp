#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/counter_services/shop_service_fees.hpp"
#include "domain/models/devices/slip_printer_config.hpp"
#include "domain/models/devices/sticker_printer_config.hpp"
#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "domain/models/payments/payment_channel.hpp"

namespace tamberlo {

// The shop's profile and till settings, one record; a default-constructed
// record is the state before any shop is loaded. It has no JSON form of its
// own: the shop-profile store maps it.
struct ShopSettings {
  using Bytes = std::vector<std::uint8_t>;

  // A field left out keeps its value; the clear flags are the only way to
  // empty the logo, the display pictures and the location, and win over a
  // value given in the same call.
  struct Patch {
    std::optional<std::string> storeId;
    std::optional<std::string> shopName;
    std::optional<std::string> address;
    std::optional<std::string> phone;
    std::optional<std::string> taxId;
    std::optional<std::string> branchName;
    std::optional<Bytes> logoBytes;
    std::optional<std::vector<Bytes>> customerDisplayImages;
    std::optional<bool> vatEnabled;
    std::optional<double> vatRate;
    std::optional<bool> pricesIncludeVat;
    std::optional<std::string> promptPayId;
    std::optional<std::string> promptPayName;
    std::optional<double> pointsPerBaht;
    std::optional<std::string> receiptHeader;
    std::optional<std::string> receiptFooter;
    std::optional<double> approxCostPercent;
    std::optional<std::string> taxCompanyName;
    std::optional<bool> printTaxOnSlip;
    std::optional<bool> printLogoOnSlip;
    std::optional<bool> printPromptPayOnSlip;
    std::optional<SlipPrinterConfig> slipPrinter;
    std::optional<StickerPrinterConfig> stickerPrinter;
    std::optional<ThaiIdCardReaderConfig> idCardReader;
    std::optional<std::vector<PaymentChannel>> paymentChannels;
    std::optional<ShopServiceFees> serviceFees;
    std::optional<bool> onlineOrdersEnabled;
    std::optional<std::string> lineId;
    std::optional<std::string> liffId;
    std::optional<std::string> lineChannelAccessToken;
    std::optional<std::string> tillShiftIconId;
    std::optional<std::string> tillServicesIconId;
    std::optional<double> shopLat;
    std::optional<double> shopLng;
    std::optional<int> sessionLockMinutes;
    bool clearLogo = false;
    bool clearCustomerDisplayImages = false;
    bool clearShopLocation = false;
  };

  std::string storeId = "store_demo";
  std::string shopName = "TAMBERLO";
  std::string address;
  std::string phone;
  std::string taxId;
  // Branch label for tax documents.
  std::string branchName = "สำนักงานใหญ่";
  std::optional<Bytes> logoBytes;
  // Pictures the customer display shows while idle.
  std::vector<Bytes> customerDisplayImages;
  bool vatEnabled = false;
  // A fraction: 0.07 is 7 %.
  double vatRate = 0.07;
  bool pricesIncludeVat = true;
  // Mobile number or tax id.
  std::string promptPayId;
  std::string promptPayName;
  // 0 or less: no points.
  double pointsPerBaht = 0;
  std::string receiptHeader;
  std::string receiptFooter = "ขอบคุณที่อุดหนุนค่ะ";
  // Assumed cost as a percentage of the price where an item has no cost.
  double approxCostPercent = 80;
  std::string taxCompanyName;
  bool printTaxOnSlip = true;
  bool printLogoOnSlip = true;
  bool printPromptPayOnSlip = false;
  SlipPrinterConfig slipPrinter;
  StickerPrinterConfig stickerPrinter;
  ThaiIdCardReaderConfig idCardReader;
  std::vector<PaymentChannel> paymentChannels = PaymentChannel::builtins();
  ShopServiceFees serviceFees;
  bool onlineOrdersEnabled = false;
  std::string lineId;
  std::string liffId;
  std::string lineChannelAccessToken;
  std::string tillShiftIconId = "shift";
  std::string tillServicesIconId = "services";
  std::optional<double> shopLat;
  std::optional<double> shopLng;
  // 0 is off, the only value in use.
  int sessionLockMinutes = 0;

  ShopSettings copyWith(const Patch& patch) const;

  // The seller's name on tax documents: the trimmed company name, else the
  // shop name as stored.
  std::string taxDisplayName() const;
  // Both coordinates set and finite.
  bool hasShopLocation() const;

  // Over the fields that matter to the screens: not the receipt header, only
  // the byte lengths of the display pictures, and of the devices only what
  // their summaries show.
  bool operator==(const ShopSettings& o) const;
  std::size_t hash() const;
};

}  // namespace tamberlo
