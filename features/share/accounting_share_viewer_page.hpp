#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "core/io/text_files.hpp"
#include "domain/models/accounting/accounting_share.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "services/tax/accounting_share_store.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tamberlo {

struct AccountingShareViewerServices {
  AccountingShareStore& store;
  Scheduler& scheduler;
  const Clock& clock;
  TextFiles files;
};

// The public page on which the shop's accounting office opens a share, by
// its link's token or from a share file, unlocks it with the password and
// saves its CSV files. Needs no session.
class AccountingShareViewerPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "ข้อมูลภาษีสำหรับสำนักงานบัญชี";
  static constexpr const char* kNotFound =
      "ไม่พบลิงก์นี้ — อาจถูกลบ หรือยังไม่ได้เผยแพร่คลาวด์\nถ้าได้ไฟล์ .json จากร้าน ให้กด “เปิดไฟล์แชร์”";

  AccountingShareViewerPage(std::optional<std::string> token, AccountingShareViewerServices services,
                            QWidget* parent = nullptr);

  // Loads the share the token names; also the retry.
  void load();
  // Checks the share's state, then the password (off the loop).
  void unlock();
  void openPack();
  // "receipts", "lines" or anything else for the purchase-tax file.
  void exportFile(const std::string& kind);

  bool loading() const { return loading_; }
  bool unlocked() const { return texts_.has_value(); }
  const std::optional<AccountingShare>& share() const { return share_; }
  QString message() const;

 private:
  QWidget* buildLockPanel();
  QWidget* buildUnlockedPanel();
  QPushButton* exportTile(const QString& title, const std::string& kind);
  void refresh();
  void setMessage(std::optional<std::string> message);

  std::optional<std::string> token_;
  AccountingShareViewerServices services_;
  bool loading_ = true;
  bool unlocking_ = false;
  std::optional<AccountingShare> share_;
  std::optional<AccountingShareTexts> texts_;
  std::optional<std::string> message_;

  QStackedWidget* stack_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* lockPanel_ = nullptr;
  QWidget* unlockedPanel_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* status_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QPushButton* unlockButton_ = nullptr;
  QLabel* shopName_ = nullptr;
  QLabel* taxId_ = nullptr;
  QLabel* expiry_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* receiptsTile_ = nullptr;
  QPushButton* linesTile_ = nullptr;
  QPushButton* purchaseTile_ = nullptr;
  QLabel* noFiles_ = nullptr;
};

}  // namespace tamberlo
