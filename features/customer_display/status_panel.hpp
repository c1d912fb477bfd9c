#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/shop/shop_settings.hpp"
#include "features/customer_display/customer_display_services.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

class QVBoxLayout;

namespace tamberlo {

// The display's large left region: what happens at the till, by mode. A
// component that keeps state (the carousel, the QR panel, the thank-you
// heart, an input panel) is kept while consecutive snapshots choose it
// again and only handed the new values.
class StatusPanel : public QWidget {
  Q_OBJECT

 public:
  explicit StatusPanel(CustomerDisplayServices& services, QWidget* parent = nullptr);

  void present(const CustomerDisplaySnapshot& snapshot, const std::optional<ShopSettings::Bytes>& logo,
               const std::vector<ShopSettings::Bytes>& pictures);
  QWidget* body() const { return body_; }
  // Which kept component is on screen; empty for a body drawn anew.
  const std::string& hostKey() const { return hostKey_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  enum class Arrangement { whole, fill, centred };

  bool refreshHost(const CustomerDisplaySnapshot& snapshot, const std::vector<ShopSettings::Bytes>& pictures);
  QWidget* statusBody(const CustomerDisplaySnapshot& snapshot, const std::optional<ShopSettings::Bytes>& logo,
                      const std::vector<ShopSettings::Bytes>& pictures);
  void place(QWidget* body, Arrangement arrangement);

  CustomerDisplayServices& services_;
  QVBoxLayout* layout_;
  QWidget* body_ = nullptr;
  std::string hostKey_;
};

}  // namespace tamberlo
