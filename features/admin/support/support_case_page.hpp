#pragma once

#include <string>

#include "platform/state/subscription.hpp"
#include "services/support/system_support_store.hpp"
#include "ui/frames/pos_workspace.hpp"

class QVBoxLayout;

namespace tamberlo {

// "ติดตามปัญหาการใช้งาน": one case with the admin's reply and its history,
// following the store.
class SupportCasePage : public PosWorkspace {
  Q_OBJECT

 public:
  SupportCasePage(SystemSupportStore& store, std::string key, QWidget* parent = nullptr);

 private:
  void rebuild();

  SystemSupportStore& store_;
  std::string key_;
  QVBoxLayout* column_;
  Subscription watch_;
};

}  // namespace tamberlo
