#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "domain/models/counter_services/shop_service_kind.hpp"
#include "features/till/counter_services/shop_services_context.hpp"

class QVBoxLayout;

namespace tamberlo {

class PosChromeAppBar;
class PosWorkspace;

// "บริการหน้าร้าน": the choice of a counter service, then its form or the
// transfer wizard. It never closes by itself: back and close leave through
// the till.
class ShopServicesPage : public QWidget {
  Q_OBJECT

 public:
  explicit ShopServicesPage(ShopServicesContext& services, QWidget* parent = nullptr);
  ~ShopServicesPage() override;

  std::optional<ShopServiceKind> kind() const { return kind_; }
  QWidget* body() const { return body_; }
  PosChromeAppBar* appBar() const { return appBar_; }

  void selectKind(ShopServiceKind kind);
  void clearKind();
  // The back arrow and the system back: the wizard steps back, a form goes
  // to the choice, the choice closes the services.
  void handleBack();
  void closeToTill();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showBody();
  QWidget* buildPicker();
  QWidget* buildKindBody(ShopServiceKind kind);

  ShopServicesContext& services_;
  std::optional<ShopServiceKind> kind_;
  std::function<void()> backHandler_;
  int bodyGeneration_ = 0;
  PosChromeAppBar* appBar_;
  QVBoxLayout* bodyLayout_;
  QPointer<QWidget> body_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
