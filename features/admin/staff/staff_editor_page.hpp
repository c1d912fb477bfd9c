/*
 * Declares the staff editor page, whose members hold both the edited values and the controls
 * showing them, with busy_ and alive_ guarding the asynchronous save.
 */
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/staff/shop_staff.hpp"
#include "features/admin/staff/admin_staff_page.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {
class PosAppBarSaveButton;
}

namespace tamberlo {

// The full-page editor of one staff account (none: a new one). Answers true
// on its route when it saved.
class StaffEditorPage : public PosWorkspace {
  Q_OBJECT

 public:
  StaffEditorPage(AdminStaffPageServices services, std::optional<ShopStaff> existing, std::string storeId,
                  std::string staffId, QWidget* parent = nullptr);
  ~StaffEditorPage() override;

  const std::optional<ShopStaff>& existing() const { return existing_; }
  // Ignored while an earlier save is running. The page may be destroyed before the returned future
  // completes.
  Future<void> save();

 private:
  QWidget* buildForm();
  void setRole(StaffRole role);
  void syncTicks();
  void setBusy(bool busy);
  void notice(const QString& text) const;
  bool shown() const { return *alive_; }

  PosAppBarSaveButton* appBarSave_ = nullptr;
  AdminStaffPageServices s_;
  std::optional<ShopStaff> existing_;
  std::string storeId_;
  std::string staffId_;
  QLineEdit* nameCtrl_ = nullptr;
  QLineEdit* codeCtrl_ = nullptr;
  QLineEdit* pinCtrl_ = nullptr;
  QComboBox* roleBox_ = nullptr;
  // Null for a new account and for the owner, so test it before use.
  QCheckBox* activeBox_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QLabel* ownerNote_ = nullptr;
  // Filled once by buildForm; syncTicks walks it to redraw the boxes.
  std::vector<std::pair<StaffPermission, QCheckBox*>> ticks_;
  StaffRole role_ = StaffRole::cashier;
  bool active_ = true;
  // Replaced by the role's defaults on each role choice, then adjusted by single ticks.
  StaffPermissionSet permissions_;
  bool busy_ = false;
  // Callbacks hold it weakly to detect the page's destruction.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
