#pragma once

#include <QWidget>
#include <functional>

#include "platform/state/subscription.hpp"
#include "services/auth/local_account_deletion_service.hpp"

namespace tamberlo {

// The face of the removal of a shop kept on this device only.
class LocalAccountDeletionPanel : public QWidget {
  Q_OBJECT

 public:
  LocalAccountDeletionPanel(LocalAccountDeletionService& service, std::function<void()> back,
                            QWidget* parent = nullptr);

 private:
  void redraw();
  void openDialog();

  LocalAccountDeletionService& service_;
  std::function<void()> back_;
  Subscription listening_;
  QWidget* content_ = nullptr;
};

}  // namespace tamberlo
