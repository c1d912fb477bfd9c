#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/catalog/central_product.hpp"
#include "domain/models/catalog/product.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"

class QLabel;
class QLineEdit;
class QToolButton;

namespace tamberlo {

class HttpClient;
class StockLedger;
class TillBusyButton;

// What the quick-add form reads: the session and the catalogue among the
// shared holders, the user's rights, the stock ledger and the time, and
// what it reaches beyond them.
struct QuickAddServices {
  TillSharedState& shared;
  StateHolder<StaffPermissionSet>& permissions;
  StockLedger& ledger;
  Clock& clock;
  Scheduler& scheduler;
  // The central catalogue loaded and refreshed.
  std::function<Future<void>()> ensureCentralReady;
  std::function<std::optional<CentralProduct>(const std::string& barcode)> lookupCentral;
  // The shop's product patch, awaited before the product enters the
  // catalogue; then its new-product notification and the offer to the
  // central catalogue, started and never awaited.
  std::function<Future<void>(std::string storeId, Product product)> storePatch;
  std::function<void(const Product& product)> logNewProduct;
  std::function<Future<void>(Product product)> contributeToCentral;
  // Central pictures at a web address.
  HttpClient* pictures = nullptr;
};

// The form for a barcode the catalogue does not know: a name (suggested by
// the central catalogue), the shop's price and an optional cost. Pops with
// the new product, stock 0, once the device has stored it and it is in the
// catalogue; a refused write keeps the form open with the reason.
class QuickAddProductSheet : public QWidget {
  Q_OBJECT

 public:
  QuickAddProductSheet(QuickAddServices services, std::string barcode);
  ~QuickAddProductSheet() override;

  bool lookingUp() const { return lookingUp_; }
  const std::optional<CentralProduct>& centralProduct() const { return central_; }

  // "กำไร 33.3%" or "ขาดทุน 20.0%"; none unless both read above 0.
  static std::optional<std::string> markupText(double cost, double price);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void lookup();
  void showCentral();
  void showPicture(const std::string& address);
  void setPicture(const QByteArray& bytes);
  void refreshMarkup();
  void save();
  Product productOf(const std::string& storeId, const std::string& name, double price, double cost) const;

  QuickAddServices services_;
  std::string barcode_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool started_ = false;
  bool lookingUp_ = true;
  bool saving_ = false;
  std::optional<CentralProduct> central_;
  QToolButton* close_;
  QLabel* caption_;
  QLabel* picture_;
  QLineEdit* name_;
  QLineEdit* cost_;
  QLineEdit* price_;
  QLabel* markup_;
  TillBusyButton* save_;
};

// Opens the form titled "เพิ่มสินค้าจากบาร์โค้ด" for the trimmed barcode;
// the new product, or none when it was closed without saving.
Future<std::optional<Product>> openQuickAddProductSheet(QWidget* context, const QuickAddServices& services,
                                                        std::string barcode);

}  // namespace tamberlo
