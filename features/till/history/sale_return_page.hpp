/*
 * Declares the page for returning goods from a sold bill, with the calls that drive it and
 * read-only access to its state. The optional members decide what is shown: a committed note
 * first, then a pending request, then the lookup and the bill it found. lookup(), save() and
 * abandon() return at once while busy_ is set.
 */
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_method.hpp"
#include "domain/models/sale/sale.hpp"
#include "features/till/history/sales_history_services.hpp"
#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"
#include "services/returns/return_quote.hpp"
#include "services/returns/return_request.hpp"
#include "services/returns/sale_return_flow.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

class DictationTextField;

// The page keeps this struct by value, but the store is held by reference and must outlive the
// page.
struct SaleReturnPageServices {
  // The bill detail's services: the session, the rights and the documents.
  SalesHistoryServices history;
  SaleReturnStore& returns;
  SaleReturnFlow flow;
};

// "คืน / ยกเลิกรายสินค้า": returns part or all of a bill found in the cloud
// by its receipt number, as a credit note, with the refund priced by the
// return logic; recovers a recording that was cut off.
class SaleReturnPage : public PosWorkspace {
  Q_OBJECT

 public:
  SaleReturnPage(SaleReturnPageServices services, std::string receiptNo, std::string caseId, QWidget* parent = nullptr);
  ~SaleReturnPage() override;

  Future<void> lookup();
  Future<void> save();
  Future<void> abandon();
  void fillAllRemaining();

  const std::optional<Sale>& sourceSale() const { return sourceSale_; }
  const std::optional<Sale>& committed() const { return committed_; }
  const std::optional<ReturnRequest>& pendingRequest() const { return pending_; }
  const std::optional<ReturnQuote>& quote() const { return quote_; }
  const std::optional<std::string>& error() const { return error_; }
  bool busy() const { return busy_; }

 private:
  // Keys of fields_. A new value also needs an entry in the constructor's list, because reading a
  // missing key with at() throws.
  enum class Field {
    receiptNo,
    reason,
    reference,
    issuerName,
    issuerAddress,
    issuerTaxId,
    buyerName,
    buyerAddress,
    buyerTaxId
  };

  Future<void> restore();
  void rebuild();
  void refreshQuote();
  void setBusy(bool busy);
  // Only stores the text; it appears at the next rebuild().
  void setError(std::optional<std::string> error);
  bool allowed() const;
  bool canRestock() const;
  bool buyerLocked() const;
  QString text(Field field) const;
  ReturnQuantities quantities() const;
  SaleReturnDraft draft() const;
  Future<bool> confirmRecording(const CheckedSaleReturn& checked);
  void takeSource(const Sale& sale);
  void showFailure(const std::exception_ptr& error);

  QWidget* committedView();
  QWidget* pendingView();
  QWidget* lookupView();
  QWidget* lineCard(const CartLine& line);
  QWidget* field(const QString& label, Field which, bool readOnly = false);
  void sourceForm(QVBoxLayout* column);
  void keepFields();

  SaleReturnPageServices s_;
  std::string caseId_;
  std::map<Field, DictationTextField*> fields_;
  std::vector<std::pair<std::string, DictationTextField*>> quantityFields_;  // bill line order
  std::vector<std::string> restockLineIds_;                                  // tick order
  // A copy of the bill found by lookup(); draft() requires it.
  std::optional<Sale> sourceSale_;
  std::optional<Sale> committed_;
  // While set, save() sends this request again instead of checking a new draft.
  std::optional<ReturnRequest> pending_;
  // Empty without a bill or when the quantities cannot be priced, which keeps the save button
  // disabled.
  std::optional<ReturnQuote> quote_;
  std::optional<std::string> error_;
  bool busy_ = false;
  bool taxDocument_ = false;
  bool invoiceConfirmed_ = false;
  PaymentMethod method_ = PaymentMethod::cash;

  QWidget* keeper_ = nullptr;  // holds the fields between rebuilds
  QVBoxLayout* column_ = nullptr;
  // Replaced by every rebuild(), so pointers into it must not be kept beyond that.
  QWidget* view_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* errorLine_ = nullptr;
  QLabel* refundLine_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  std::vector<Subscription> watches_;
  // Only the page keeps a lasting strong reference, so lock() on a weak copy fails once the page
  // is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
