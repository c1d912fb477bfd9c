#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/io/text_files.hpp"
#include "features/admin/bookkeeping/accounting_share_create_page.hpp"
#include "features/hub/till_shared_state.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

struct AccountingSharePageServices {
  TillSharedState& shared;
  // Made when the page opens, never in the demo shop.
  std::function<AccountingShareStore&()> store;
  // What a new share's files are made of, read when it is created.
  std::function<std::vector<SaleRow>(const std::string& storeId)> sales;
  std::function<std::vector<PurchaseTaxEntry>()> purchases;
  Scheduler& scheduler;
  const Clock& clock;
  TextFiles files;
  std::function<void(const std::string& location)> go;
};

// The back office's list of accounting shares of the signed-in shop: create,
// copy the link, send a supplement, save the share file, revoke, sync.
class AccountingSharePage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "แชร์ข้อมูลภาษีให้บัญชี";

  explicit AccountingSharePage(AccountingSharePageServices services, QWidget* parent = nullptr);
  ~AccountingSharePage() override;

  // The demo shop's restricted page, else this page.
  static QWidget* forSession(AccountingSharePageServices services);

  // Opens the creation page for a new share.
  void create();
  void downloadPack(const AccountingShare& share);

  QLabel* statusLine() const { return status_; }
  QToolButton* syncButton() const { return sync_; }
  QPushButton* createButton() const { return create_; }

 private:
  struct Parts {
    QWidget* appBar;
    QToolButton* sync;
    QWidget* body;
    QLabel* status;
    QWidget* list;
    QVBoxLayout* listLayout;
  };
  static Parts buildParts(const AccountingSharePageServices& services);
  AccountingSharePage(AccountingSharePageServices services, Parts parts, QWidget* parent);

  QWidget* shareCard(const AccountingShare& share);
  AccountingShareCreateContext createContext(std::string storeId, std::string shopName, std::string taxId,
                                             std::optional<AccountingShare> supplementOf);
  void supplement(const AccountingShare& share);
  void revoke(const AccountingShare& share);
  void copyLink(const AccountingShare& share);
  void rebuild();
  void notice(const QString& text);
  std::string sessionStoreId() const;

  AccountingSharePageServices services_;
  AccountingShareStore& store_;
  std::optional<std::string> syncedFor_;
  QToolButton* sync_ = nullptr;
  QPushButton* create_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
