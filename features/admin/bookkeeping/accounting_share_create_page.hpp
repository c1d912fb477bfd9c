#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "domain/models/accounting/accounting_share.hpp"
#include "platform/async/future.hpp"
#include "services/tax/accounting_share_store.hpp"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tamberlo {

// What the creation page needs: the store, the shop, and where the sales
// and purchase-tax entries come from when it submits.
struct AccountingShareCreateContext {
  AccountingShareStore& store;
  const Clock& clock;
  std::string storeId;
  std::string shopName;
  std::string taxId;
  // The share whose period a supplement belongs to; none for a new share.
  std::optional<AccountingShare> supplementOf;
  std::function<std::vector<SaleRow>()> sales;
  std::function<std::vector<PurchaseTaxEntry>()> purchases;
};

// The body of the creation page: password, files, period, send and expiry
// dates, note, and its two actions.
class AccountingShareCreateForm : public QWidget {
  Q_OBJECT

 public:
  explicit AccountingShareCreateForm(AccountingShareCreateContext context, QWidget* parent = nullptr);

  static QString titleFor(bool supplement);
  // Creates the share; on success closes the page with it, on failure shows
  // the message and keeps everything typed.
  void submit();
  // Picks a date (and with `withTime` a time) starting at `current`.
  void pickDate(DateTime current, std::function<void(DateTime)> receive, bool withTime = false);

  QLineEdit* noteField() const { return note_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* createButton() const { return create_; }
  const DateTime& periodFrom() const { return periodFrom_; }
  const DateTime& periodTo() const { return periodTo_; }
  const DateTime& sendAt() const { return sendAt_; }
  const DateTime& expiresAt() const { return expiresAt_; }

 private:
  QWidget* dateRow(const QString& label, std::function<QString()> text, std::function<void()> tap, bool enabled);
  void refresh();

  AccountingShareCreateContext context_;
  DateTime periodFrom_;
  DateTime periodTo_;
  DateTime sendAt_;
  DateTime expiresAt_;
  bool creating_ = false;
  QLineEdit* password_ = nullptr;
  QLineEdit* note_ = nullptr;
  QCheckBox* sales_ = nullptr;
  QCheckBox* purchases_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* create_ = nullptr;
  std::vector<std::function<void()>> refreshRows_;
};

// Pushes the creation page; completes with the created share, or none.
Future<std::optional<AccountingShare>> openAccountingShareCreatePage(QWidget* context,
                                                                     AccountingShareCreateContext create);
// The dialog after a creation: published or not, the link, copy and close.
Future<void> showAccountingShareCreatedDialog(QWidget* context, const AccountingShare& share);

}  // namespace tamberlo
