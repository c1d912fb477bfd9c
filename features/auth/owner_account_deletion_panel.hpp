/*
 * Declares the panel that takes an owner through deleting the account and its shops. The service
 * holds the request itself; the panel keeps only consent, identity progress and the texts it last
 * announced, and rebuilds its content from both.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/state/subscription.hpp"
#include "services/auth/account_deletion_service.hpp"

class QVBoxLayout;

namespace tamberlo {

// The face of the owner's account deletion: identity, the shops the server
// will delete, the consent, the request's state and its last steps.
class OwnerAccountDeletionPanel : public QWidget {
  Q_OBJECT

 public:
  using SelectIdentity = std::function<Future<void>(std::string provider)>;

  // The service is kept by address and must outlive the panel. selectIdentity and back may be
  // empty.
  OwnerAccountDeletionPanel(AccountDeletionService& service, std::optional<std::string> currentShop,
                            SelectIdentity selectIdentity, std::function<void()> back, QWidget* parent = nullptr);

  void setCurrentShop(std::optional<std::string> currentShop);

 private:
  bool busy() const;
  void redraw();
  void addManifest(QVBoxLayout* column, const AccountDeletionManifest& manifest);
  void addReceipt(QVBoxLayout* column, const AccountDeletionReceipt& receipt);
  void addRequestButtons(QVBoxLayout* column);
  void prepareWith(const std::string& provider);
  void askSubmit();
  void askFinalize();
  void askCancel();

  AccountDeletionService* service_;
  std::optional<std::string> currentShop_;
  SelectIdentity selectIdentity_;
  std::function<void()> back_;
  Subscription listening_;
  bool consent_ = false;
  bool identityBusy_ = false;
  bool identityFailed_ = false;
  QWidget* content_ = nullptr;
  // Kept outside content_, so a rebuild can tell whether a text was already announced.
  QString lastStatus_;
  QString lastError_;
};

}  // namespace tamberlo
