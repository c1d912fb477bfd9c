#pragma once

#include <memory>

#include "features/admin/parts/settings_section_card.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

// The owner's change of the shop password: checked on this device in the
// local regime, by the server in the cloud regime and then mirrored here.
class ChangePasswordCard : public SettingsSectionCard {
  Q_OBJECT

 public:
  explicit ChangePasswordCard(ShopSecurityServices services, QWidget* parent = nullptr);

  Future<void> submit();
  bool cloudRegime() const;

 private:
  void refresh();
  void setBusy(bool busy);
  void notice(const QString& text) const;

  ShopSecurityServices s_;
  QLineEdit* current_;
  QLineEdit* next_;
  QLineEdit* confirm_;
  QLabel* nextHelp_;
  QCheckBox* ordinaryLogin_;
  QPushButton* save_;
  bool busy_ = false;
  bool obscured_ = true;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
