#pragma once

#include <QFrame>
#include <memory>

#include <nlohmann/json.hpp>

class QLabel;

namespace tamberlo {

class HttpClient;

// Money of the public price check: "฿" + "#,##0.##" as th_TH writes it.
QString priceCheckMoney(double amount);

// The card of one price-check answer's product: picture, name, barcode,
// list price, price, unit and the promotion line.
class PriceCheckProductCard : public QFrame {
  Q_OBJECT

 public:
  explicit PriceCheckProductCard(HttpClient* pictures, QWidget* parent = nullptr);
  ~PriceCheckProductCard() override;

  void showProduct(const nlohmann::ordered_json& product);
  // Whether the picture shows the cart icon in place of the product's.
  bool showsCartIcon() const { return cartIcon_; }

 private:
  void loadPicture(const std::string& address);
  void setPicture(const QByteArray& bytes);

  HttpClient* pictures_;
  // Cleared on every new product and on destruction: a late picture is dropped.
  std::shared_ptr<int> generation_;
  bool cartIcon_ = false;
  QLabel* picture_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* barcode_ = nullptr;
  QLabel* listPrice_ = nullptr;
  QLabel* price_ = nullptr;
  QLabel* unit_ = nullptr;
  QLabel* promotion_ = nullptr;
};

}  // namespace tamberlo
