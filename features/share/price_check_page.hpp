#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/price_check/price_check_api.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class BarcodeCameraView;
class HttpClient;
class PriceCheckProductCard;

struct PriceCheckPageServices {
  PriceCheckApi& api;
  Scheduler& scheduler;
  // Product pictures that are not data addresses; none draws the cart icon.
  HttpClient* pictures = nullptr;
  // The scanner's camera; the device cameras when empty.
  std::function<BarcodeCameraView*()> makeCamera;
};

// The public page on which a customer checks a product's price by
// scanning or typing its barcode. Every answer comes from the price-check
// endpoint under the link's key; needs no session.
class PriceCheckPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kBadCode = "กรุณาสแกนหรือกรอกบาร์โค้ดสินค้า";

  // `link` names the link's key; its barcode is ignored.
  PriceCheckPage(PriceCheckQuery link, PriceCheckPageServices services, QWidget* parent = nullptr);

  // The first fetch, without a barcode; also the retry.
  void load();
  // One lookup of `code`, or of the field's text without one.
  Future<void> lookup(std::optional<std::string> code = std::nullopt);
  // Opens the camera scanner and looks up what it reads.
  Future<void> scan();

  bool busy() const { return busy_; }
  bool ready() const { return ready_; }
  bool scanning() const { return scanning_; }
  const std::string& shopName() const { return shopName_; }
  const std::optional<std::string>& message() const { return message_; }
  const std::optional<nlohmann::ordered_json>& product() const { return product_; }

 private:
  QWidget* buildColumn();
  Future<nlohmann::ordered_json> fetch(std::optional<std::string> barcode);
  void takeShopName(const nlohmann::ordered_json& reply);
  void refresh();

  PriceCheckQuery link_;
  PriceCheckPageServices services_;
  bool busy_ = true;
  bool scanning_ = false;
  bool ready_ = false;
  bool lookedUp_ = false;
  std::string shopName_ = "เช็กราคาสินค้า";
  std::optional<std::string> message_;
  std::optional<nlohmann::ordered_json> product_;

  QLabel* title_ = nullptr;
  QPushButton* scanButton_ = nullptr;
  QLineEdit* barcode_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QWidget* spinner_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QPushButton* retryButton_ = nullptr;
  QWidget* notFound_ = nullptr;
  PriceCheckProductCard* productCard_ = nullptr;
};

}  // namespace tamberlo
