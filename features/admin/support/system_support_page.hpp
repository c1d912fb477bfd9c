/*
 * Declares the support case list page and the services it is built from. The page owns the store
 * that makeStore returns and lends it to the pages it opens, while the shared state and the
 * scheduler are references that must outlive it.
 */
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/subscription.hpp"
#include "services/support/system_support_store.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

struct TillSharedState;

struct SystemSupportPageServices {
  TillSharedState& shared;
  Scheduler& scheduler;
  // A new store for one page.
  std::function<std::unique_ptr<SystemSupportStore>()> makeStore;
  std::function<void()> leave;
};

// "แจ้งปัญหาการใช้งานระบบ POS": the cases reported or followed on this device,
// searched and filtered by status; report, follow by key, resend.
class SystemSupportPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kControllerRelease{350};

  explicit SystemSupportPage(SystemSupportPageServices services, QWidget* parent = nullptr);
  ~SystemSupportPage() override;

  // The demo shop's restricted page, else this page.
  static QWidget* forSession(SystemSupportPageServices services);

  // The reference is valid only as long as this page, which owns the store.
  SystemSupportStore& store() { return *store_; }
  void setFilter(std::optional<std::string> filter);
  void track();
  void report();
  void openCase(const std::string& key);
  QPushButton* reportButton() const { return report_; }

 private:
  void followShop();
  void rebuild();
  QWidget* caseCard(const nlohmann::ordered_json& item);
  void notice(const QString& text) const;

  // Must stay declared before store_, whose initializer calls s_.makeStore().
  SystemSupportPageServices s_;
  std::unique_ptr<SystemSupportStore> store_;
  // The shop last requested from the store; no value until the first request, which keeps "not
  // loaded yet" apart from an empty shop id.
  std::optional<std::string> loadedShop_;
  // No value shows every status; otherwise "pending" or a key from supportStatuses().
  std::optional<std::string> filter_;
  QLineEdit* search_ = nullptr;
  QWidget* chips_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* retry_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QPushButton* report_ = nullptr;
  std::vector<Subscription> watches_;
  // Weak copies of this expire with the page, which is what late callbacks test.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
