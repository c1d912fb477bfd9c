#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/staff/shop_staff.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/subscription.hpp"
#include "services/staff/staff_save_service.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tamberlo {

class StaffStore;

struct AdminStaffPageServices {
  StaffAccess access;
  StaffStore& staff;
  Scheduler& scheduler;
  StaffSaveService staffSave;
  std::function<void()> leave;
};

// Role labels shown and searched on the staff pages.
QString staffRoleLabel(StaffRole role);
// Rows whose name, code or role label holds the trimmed, lower-cased query.
std::vector<ShopStaff> filterStaffRows(const std::vector<ShopStaff>& rows, const QString& search);

// The shop's staff accounts: search, add, edit, and delete a non-owner on
// a long press.
class AdminStaffPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminStaffPage(AdminStaffPageServices services, QWidget* parent = nullptr);
  ~AdminStaffPage() override;

  QLineEdit* searchField() const { return search_; }
  // Opens the editor on a row, or for a new one.
  void edit(std::optional<ShopStaff> existing = std::nullopt);
  void confirmDelete(const ShopStaff& row);

 private:
  struct Parts {
    QWidget* appBar;
    QWidget* body;
    QLineEdit* search;
    QLabel* count;
    QVBoxLayout* list;
  };
  static Parts buildParts(AdminStaffPageServices& services);
  AdminStaffPage(AdminStaffPageServices services, Parts parts, QWidget* parent);

  void bootStaff();
  std::vector<ShopStaff> filtered() const;
  void rebuild();
  QWidget* staffRow(const ShopStaff& row);
  void notice(const QString& text) const;

  AdminStaffPageServices s_;
  QLineEdit* search_;
  QLabel* count_;
  QVBoxLayout* list_;
  std::vector<Subscription> watches_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
