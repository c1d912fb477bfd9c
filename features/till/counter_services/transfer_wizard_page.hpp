/*
 * Declares the wizard page and the callbacks through which it tells its host to cancel, to close
 * or to change the back action. The position is a single step value, and the answers live in the
 * input fields and the chosen bank; captions, buttons and display content are derived from these.
 * Separate flags mark a reply check, a card read and the final commit in progress.
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "domain/models/counter_services/shop_service_fees.hpp"
#include "features/till/counter_services/service_reply_ticker.hpp"
#include "features/till/counter_services/shop_services_context.hpp"
#include "features/till/counter_services/transfer_wizard_rules.hpp"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

class FeeBox;
class ServiceField;

// What the counter-services page gives the wizard.
struct TransferWizardActions {
  // Back to the service choice.
  std::function<void()> cancel;
  // Leaves the counter services to the till.
  std::function<void()> close;
  // Registers the wizard's step back as the page's back; empty unregisters.
  std::function<void(std::function<void()>)> registerBack;
};

// The money transfer in nine steps, each shown on the customer display too,
// where the customer may accept, decline or type the answer.
class TransferWizardPage : public QWidget {
  Q_OBJECT

 public:
  // Keeps a reference to services, which must outlive the page; fees and actions are moved into
  // it.
  TransferWizardPage(ShopServicesContext& services, ShopServiceFees fees, TransferWizardActions actions,
                     QWidget* parent = nullptr);
  ~TransferWizardPage() override;

  TransferStep step() const { return step_; }
  const std::string& requestId() const { return requestId_; }
  const std::string& bank() const { return bank_; }
  TransferValues values() const;
  bool reading() const { return reading_; }

  ServiceField* phoneField() const { return phone_; }
  ServiceField* accountNoField() const { return accountNo_; }
  ServiceField* accountNameField() const { return accountName_; }
  ServiceField* amountField() const { return amount_; }
  ServiceField* nameField() const { return customerName_; }
  ServiceField* nationalIdField() const { return nationalId_; }
  // Null on steps that show a Next button. The button is replaced on each redraw, so do not keep
  // the pointer.
  QPushButton* acceptButton() const { return accept_; }

  void goNext();
  void onAccept();
  void onDecline();
  void goBackStep();
  void chooseBank(const std::string& bank);
  void readCard();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildStepBody(TransferStep step);
  QWidget* buildPrivacy();
  QWidget* buildInsertCard();
  QWidget* buildFieldStep(const QString& title, const QString& hint, ServiceField* field);
  QWidget* buildBank();
  QWidget* buildAmount();
  QWidget* buildReview(TransferStep step);
  void moveTo(TransferStep step);
  void refresh();
  void rebuildActions();
  void syncCd();
  void pollReplies();
  void applyFieldReply(TransferStep step, const std::string& requestId, const std::string& value);
  void pickContact();
  void finishToCart();
  void tap();
  void notice(const QString& text, int ms = 4000);
  ServiceFeeCharge charge() const;

  ShopServicesContext& services_;
  ShopServiceFees fees_;
  TransferWizardActions actions_;
  TransferStep step_ = TransferStep::privacy;
  // The same text as the first entry of transferBanks(), so a bank is marked from the start and
  // the bank step needs no refusal.
  std::string bank_ = "ธนาคารกรุงไทย";
  // Ties a field reply to the question it answers; syncCd() renews it.
  std::string requestId_;
  std::string syncKey_;
  ServiceField* phone_;
  ServiceField* accountNo_;
  ServiceField* accountName_;
  ServiceField* amount_;
  ServiceField* customerName_;
  ServiceField* nationalId_;
  QLabel* caption_;
  QLabel* hint_;
  QStackedWidget* stack_;
  QHBoxLayout* actionsRow_;
  // A QPointer clears itself when the button is deleted, where a raw pointer would dangle.
  QPointer<QPushButton> accept_;
  QPointer<QPushButton> readButton_;
  QLabel* identityName_ = nullptr;
  QLabel* identityId_ = nullptr;
  // Lives inside accountNo_ and is only borrowed here.
  QLabel* accountNoCaption_ = nullptr;
  QListWidget* bankList_ = nullptr;
  // Holds the fee boxes of the amount step and both review steps.
  std::vector<FeeBox*> summaries_;
  std::vector<QLabel*> reviewRows_;
  ServiceReplyTicker ticker_;
  bool checking_ = false;
  bool reading_ = false;
  bool finishing_ = false;
  // The page is the only shared owner, so a weak_ptr to it can no longer be locked once the page
  // is destroyed.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
