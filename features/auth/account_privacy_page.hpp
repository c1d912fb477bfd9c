#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/models/staff/store_session.hpp"
#include "platform/state/state_holder.hpp"
#include "services/auth/account_deletion_identity.hpp"
#include "services/auth/local_account_deletion_service.hpp"
#include "ui/system/url_launcher.hpp"

class QLabel;

namespace tamberlo {

class OwnerAccountDeletionPanel;
class LocalAccountDeletionPanel;

struct AccountPrivacyParts {
  UrlLauncher& launcher;
  StateHolder<std::optional<StoreSession>>& session;
  // Moves to "/login".
  std::function<void()> backToLogin;
  // Without one, the panel is left out (this deployment makes none).
  // Shared: a running operation keeps its coordinator once the page closes.
  std::shared_ptr<AccountDeletionCoordinator> ownerDeletion;
  std::shared_ptr<LocalAccountDeletionCoordinator> localDeletion;
};

// The privacy policy, the account deletion panels and how to ask for a
// lost account back. Closing the page disposes both coordinators.
class AccountPrivacyPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 720;

  explicit AccountPrivacyPage(AccountPrivacyParts parts, QWidget* parent = nullptr);
  ~AccountPrivacyPage() override;

  // The privacy policy's address on the web back office.
  static std::string privacyPolicyUrl();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildColumn();
  void openPolicy();
  void copyEmail();
  void showLinkFailure(bool failed);

  AccountPrivacyParts p_;
  OwnerAccountDeletionPanel* ownerPanel_ = nullptr;
  LocalAccountDeletionPanel* localPanel_ = nullptr;
  QLabel* linkFailure_ = nullptr;
  Subscription sessionListening_;
};

}  // namespace tamberlo
