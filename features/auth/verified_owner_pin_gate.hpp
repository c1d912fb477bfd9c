#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "domain/models/staff/shop_staff.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "ui/dialogs/auth_dialog.hpp"

class QLabel;
class QLineEdit;

namespace tamberlo {

// "ยืนยันเจ้าของร้าน": the PIN of the one owner of the server roster.
class VerifiedOwnerPinSheet : public AuthDialog {
  Q_OBJECT

 public:
  VerifiedOwnerPinSheet(ShopStaff owner, std::function<bool()> authorize, QWidget* parent = nullptr);

  void submit();
  QString errorText() const;

 private:
  ShopStaff owner_;
  std::function<bool()> authorize_;
  QLineEdit* pin_;
  QLabel* error_;
};

// What the gate reads and where it reads the roster from.
struct VerifiedOwnerGateContext {
  LocalShopCloudScope& scope;
  Scheduler& scheduler;
  const Clock& clock;
  // Shop code → the server roster, or none.
  std::function<Future<std::optional<nlohmann::ordered_json>>(std::string shopCode)> loadRoster;
};

// For a sign-in with a verified owner recovery: asks the PIN of the one
// active owner of the shop's server roster, never a roster of this device,
// and creates or changes no PIN. None at once for the demo shop, a code that
// is not a mobile number or a failed authorisation; an alert and none when
// the roster cannot be confirmed within 8 s.
Future<std::optional<ShopStaff>> showVerifiedOwnerPinGate(std::function<bool()> authorize, QWidget* page,
                                                          VerifiedOwnerGateContext context, std::string shopCode);

}  // namespace tamberlo
