#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "features/admin/settings/security/shop_security_steps.hpp"
#include "ui/dialogs/auth_dialog.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

// The address shown for a provider: none when its shortcut was removed,
// else the linked address, else the account's e-mail.
std::optional<std::string> shownSocialAddress(const std::optional<ShopAuthAccount>& account, bool google);

// The Google and Apple shortcuts into this shop on this device: link one by
// signing in with it, remove one after the owner proves the shop password.
class ShopSocialLinkCard : public QWidget {
  Q_OBJECT

 public:
  explicit ShopSocialLinkCard(ShopSecurityServices services, QWidget* parent = nullptr);

  Future<void> link(bool google);
  Future<void> unlink(bool google);
  bool busy() const { return googleBusy_ || appleBusy_; }

 private:
  void rebuild();
  void addProviderRow(QVBoxLayout* column, bool google, const std::optional<ShopAuthAccount>& account);
  void notice(const QString& text) const;
  void setBusy(bool google, bool apple);

  ShopSecurityServices s_;
  QWidget* card_ = nullptr;
  bool googleBusy_ = false;
  bool appleBusy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "ยกเลิกการเชื่อมเข้าร้านบนเครื่องนี้": removes one shortcut after the shop
// password is proven, while the same owner acts on the very account record
// it opened with.
class SocialShortcutUnlinkDialog : public AuthDialog {
  Q_OBJECT

 public:
  SocialShortcutUnlinkDialog(ShopSecurityServices services, StoreSession session, ShopAuthAccount account, bool google,
                             QWidget* parent = nullptr);

  bool sameOwner() const;
  Future<void> submit();
  QString errorText() const;

 private:
  void refresh();
  void setBusy(bool busy);

  ShopSecurityServices s_;
  StoreSession session_;
  ShopAuthAccount account_;
  bool google_;
  QWidget* form_;
  QLabel* changed_;
  QLineEdit* password_ = nullptr;
  QLabel* error_;
  QPushButton* confirm_ = nullptr;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
