/*
 * Runs the money transfer form: a stack with one body per step, filled in by the cashier or by
 * replies polled from the customer display. Text edits, bank choices and step moves end in
 * refresh(), which redraws the widgets, and syncCd(), which pushes the same state to the display.
 * Replies pass through the same goNext(), onAccept() and onDecline() as the cashier's buttons, so
 * one set of checks serves both. The last confirmation goes to finishToCart(). Asynchronous
 * callbacks carry a weak_ptr to alive_ and test it before they touch the page.
 */
#include "features/till/counter_services/transfer_wizard_page.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "core/shop_code.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/counter_services/fee_box.hpp"
#include "features/till/counter_services/shop_service_cart.hpp"
#include "features/till/counter_services/shop_service_fields.hpp"
#include "features/till/counter_services/shop_services_actions.hpp"
#include "features/till/counter_services/transfer_wizard_snapshot.hpp"
#include "features/till/parts/till_notice.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// The order must match the rows array in refresh(), which fills the value labels by position
// alone.
constexpr const char* kTransferReviewKeys[] = {"ผู้โอน", "เลขบัตร", "เบอร์", "ธนาคาร", "เลขบัญชี", "ชื่อบัญชี"};

QLabel* stepTitle(const QString& text) { return serviceLabel(text, 19, 800); }

QLabel* stepHint(const QString& text) { return serviceLabel(text, 13, 400, 0xFF526175); }

// Lets a step body scroll when the page is too short for it. setWidget() passes ownership of
// content to the scroll area.
QWidget* scrolledBody(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  return scroll;
}

// Hands back the new box as the result and its layout through the reference. The box has no parent
// yet, so the caller must place it.
QWidget* column(QVBoxLayout*& layout) {
  auto* box = new QWidget;
  layout = new QVBoxLayout(box);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);
  return box;
}

}  // namespace

// The fields are created before the step bodies because the bodies put them into their layouts,
// which also gives them a Qt parent. refresh() needs the stack, the bank list, the identity lines
// and the action row, so it may run only once all of them exist.
TransferWizardPage::TransferWizardPage(ShopServicesContext& services, ShopServiceFees fees,
                                       TransferWizardActions actions, QWidget* parent)
    : QWidget(parent),
      services_(services),
      fees_(std::move(fees)),
      actions_(std::move(actions)),
      requestId_(newUuidV4()),
      phone_(new ServiceField("เบอร์โทร", {ServiceFieldRule::Kind::digits, 10}, "transfer_phone")),
      accountNo_(new ServiceField("เลขบัญชี", {ServiceFieldRule::Kind::digits, 15}, "transfer_account_no")),
      accountName_(new ServiceField("ชื่อบัญชี", {}, "transfer_account_name")),
      amount_(new ServiceField("ยอดโอน (บาท)", {ServiceFieldRule::Kind::decimal}, "transfer_amount")),
      customerName_(new ServiceField("ชื่อ–นามสกุล (กรอกเองได้ถ้าอ่านบัตรไม่ได้)", {}, "transfer_customer_name")),
      nationalId_(new ServiceField("เลขบัตรประชาชน", {ServiceFieldRule::Kind::digits, 13}, "transfer_national_id")),
      ticker_(services.scheduler) {
  setObjectName("transfer_wizard");
  phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  accountName_->edit()->setInputMethodHints(Qt::ImhPreferUppercase);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(8);
  caption_ = serviceLabel("", 14, 700, 0xFFC51436);
  caption_->setObjectName("transfer_step_caption");
  layout->addWidget(caption_);
  hint_ = stepHint("ร้านกรอกให้ได้ · ลูกค้ากรอกข้อมูลบัญชีและยอดโอนบนจอ 2 ได้");
  layout->addWidget(hint_);
  stack_ = new QStackedWidget;
  stack_->setObjectName("transfer_step_box");
  setPosBoxLook(stack_, posNoticeLook(pos_colors::kTableHeading, pos_colors::kLine, 14));
  // Bodies are added in enum order, so a step's number is also its index in the stack, as
  // refresh() expects. confirmAgain must stay the last value, or later steps would get no body.
  for (int i = 0; i <= static_cast<int>(TransferStep::confirmAgain); ++i) {
    stack_->addWidget(buildStepBody(static_cast<TransferStep>(i)));
  }
  layout->addWidget(stack_, 1);
  actionsRow_ = new QHBoxLayout;
  actionsRow_->setSpacing(10);
  layout->addLayout(actionsRow_);
  // An edit redraws the page and updates the display at once, whether it was typed or set from a
  // card, a contact or a reply.
  for (ServiceField* field : {phone_, accountNo_, accountName_, amount_, customerName_, nationalId_}) {
    connect(field->edit(), &QLineEdit::textChanged, this, [this] {
      refresh();
      syncCd();
    });
  }
  if (actions_.registerBack) actions_.registerBack([this] { goBackStep(); });
  refresh();
  std::weak_ptr<bool> alive = alive_;
  // The first push and the polling are left to the scheduler. The page may be gone when the task
  // runs, hence the weak check.
  services_.scheduler.post([this, alive] {
    if (!alive.lock()) return;
    syncCd();
    ticker_.start([this] { pollReplies(); });
  });
}

// Stops the ticker and empties the host's back handler, because both hold closures that capture
// this and would otherwise call into a destroyed page.
TransferWizardPage::~TransferWizardPage() {
  *alive_ = false;
  ticker_.stop();
  if (actions_.registerBack) actions_.registerBack(nullptr);
}

// Copies the texts as typed. Trimming and digit filtering are left to the code that uses a value.
TransferValues TransferWizardPage::values() const {
  return {.phone = phone_->text(),
          .accountNo = accountNo_->text(),
          .accountName = accountName_->text(),
          .amountText = amount_->text(),
          .customerName = customerName_->text(),
          .nationalId = nationalId_->text(),
          .bank = bank_};
}

// Worked out again on each call, so it follows the current amount and the VAT rate in the shop
// settings at that moment.
ServiceFeeCharge TransferWizardPage::charge() const {
  const double amount = values().amount();
  return fees_.charge(ShopServiceKind::transfer, fees_.transferFee(amount),
                      services_.shared.shopSettingsProvider.value().vatRate);
}

void TransferWizardPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Below 360 pixels of height the general hint is hidden and its room goes to the step body.
  hint_->setVisible(height() >= 360);
}

QWidget* TransferWizardPage::buildStepBody(TransferStep step) {
  switch (step) {
    case TransferStep::privacy:
      return buildPrivacy();
    case TransferStep::insertCard:
      return buildInsertCard();
    case TransferStep::phone:
      return buildFieldStep("เบอร์ติดต่อ", "ลูกค้าพิมพ์บนจอ 2 ได้ หรือร้านกรอกที่นี่", phone_);
    case TransferStep::bank:
      return buildBank();
    case TransferStep::accountNo: {
      QWidget* body = buildFieldStep("เลขบัญชีปลายทาง", "", accountNo_);
      // Takes the first label found inside the field so that refresh() can add the bank's name to
      // it. The search can return null, which refresh() checks for.
      accountNoCaption_ = accountNo_->findChild<QLabel*>();
      return body;
    }
    case TransferStep::accountName:
      return buildFieldStep("ชื่อบัญชีปลายทาง", "", accountName_);
    case TransferStep::amount:
      return buildAmount();
    case TransferStep::review:
    case TransferStep::confirmAgain:
      return buildReview(step);
  }
  // An empty widget still takes up an index, which keeps the later bodies in line with their
  // steps.
  return new QWidget;
}

QWidget* TransferWizardPage::buildPrivacy() {
  QVBoxLayout* layout = nullptr;
  QWidget* box = column(layout);
  layout->addWidget(stepTitle("แจ้งความเป็นส่วนตัว"));
  for (const char* line : transferPrivacyLines()) layout->addWidget(serviceLabel(line, 15));
  layout->addWidget(stepHint("ลูกค้ากดยอมรับได้บนจอ 2 หรือร้านกดด้านล่าง"));
  layout->addStretch();
  return scrolledBody(box);
}

QWidget* TransferWizardPage::buildInsertCard() {
  QVBoxLayout* layout = nullptr;
  QWidget* box = column(layout);
  layout->addWidget(stepTitle("เสียบบัตรประชาชน"));
  layout->addWidget(stepHint("กดยอมรับเพื่ออ่านบัตร · ไม่ยอมรับ = ยกเลิกทันที (ไม่อ่านบัตร)"));
  readButton_ = makePosButton(PosButtonKind::filled, "อ่านบัตรตอนนี้");
  readButton_->setObjectName("transfer_read_card");
  connect(readButton_, &QPushButton::clicked, this, [this] { readCard(); });
  layout->addWidget(readButton_);
  auto* pick = makePosButton(PosButtonKind::outlined, "เลือกจากสมุดผู้ติดต่อ");
  pick->setObjectName("transfer_pick_contact");
  connect(pick, &QPushButton::clicked, this, [this] { pickContact(); });
  layout->addWidget(pick);
  layout->addWidget(customerName_);
  layout->addWidget(nationalId_);
  // Under the fields, one line each in room kept for them: the name read or
  // typed shows without moving or narrowing a field while the cashier types.
  identityName_ = serviceLabel("", 22, 800);
  identityName_->setObjectName("transfer_identity_name");
  identityId_ = serviceLabel("", 15, 500, 0xFF526175);
  identityId_->setObjectName("transfer_identity_id");
  for (QLabel* line : {identityName_, identityId_}) {
    line->setWordWrap(false);
    line->setFixedHeight(line->fontMetrics().lineSpacing() + 6);
    // The ignored width keeps a long name from widening the page; what does not fit is cut off.
    // The retained size holds the line's place while refresh() hides it for an empty name.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    line->setSizePolicy(policy);
    layout->addWidget(line);
  }
  layout->addStretch();
  return scrolledBody(box);
}

// Adding the field to the layout moves it into this box, so a field can belong to one step only.
QWidget* TransferWizardPage::buildFieldStep(const QString& title, const QString& hint, ServiceField* field) {
  QVBoxLayout* layout = nullptr;
  QWidget* box = column(layout);
  layout->addWidget(stepTitle(title));
  if (!hint.isEmpty()) layout->addWidget(stepHint(hint));
  layout->addWidget(field);
  layout->addStretch();
  return scrolledBody(box);
}

QWidget* TransferWizardPage::buildBank() {
  QVBoxLayout* layout = nullptr;
  QWidget* box = column(layout);
  layout->addWidget(stepTitle("เลือกธนาคาร"));
  bankList_ = new QListWidget;
  bankList_->setObjectName("transfer_bank_list");
  bankList_->setFont(QFont(bankList_->font().family(), 12));
  setPosPlainList(bankList_, 8);
  // The rows follow transferBanks(), and refresh() pairs them up by index. It also stores the role
  // data that a click reads below, so it has to run before the list is used.
  for (const std::string& bank : transferBanks()) bankList_->addItem(qs(bank));
  connect(bankList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { chooseBank(item->data(Qt::UserRole).toString().toStdString()); });
  layout->addWidget(bankList_, 1);
  // Needs no scrolledBody(), since a QListWidget scrolls by itself.
  return box;
}

QWidget* TransferWizardPage::buildAmount() {
  QVBoxLayout* layout = nullptr;
  QWidget* box = column(layout);
  layout->addWidget(stepTitle("จำนวนเงินโอน"));
  layout->addWidget(amount_);
  auto* summary = new FeeBox(services_.shared.shopSettingsProvider, "ยอดโอน", ShopServiceKind::transfer);
  // refresh() sends the amount and fee to the boxes in this list; a box left out would never be
  // updated.
  summaries_.push_back(summary);
  layout->addWidget(summary);
  layout->addStretch();
  return scrolledBody(box);
}

// Called once for each of the two review steps. They need separate widgets because a widget can
// sit in only one place; apart from the title the bodies are the same.
QWidget* TransferWizardPage::buildReview(TransferStep step) {
  QVBoxLayout* layout = nullptr;
  QWidget* box = column(layout);
  layout->addWidget(stepTitle(step == TransferStep::review ? "ตรวจสอบข้อมูลก่อนยืนยัน" : "ยืนยันอีกครั้ง"));
  auto* grid = new QGridLayout;
  int row = 0;
  for (const char* key : kTransferReviewKeys) {
    grid->addWidget(serviceLabel(key, 14, 500, 0xFF526175), row, 0);
    auto* value = serviceLabel("", 15, 700);
    value->setObjectName("transfer_review_value");
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Six labels are added per call, so the two review steps give twelve, with the second set
    // starting at index 6.
    reviewRows_.push_back(value);
    grid->addWidget(value, row++, 1);
  }
  layout->addLayout(grid);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  layout->addWidget(divider);
  auto* summary = new FeeBox(services_.shared.shopSettingsProvider, "ยอดโอน", ShopServiceKind::transfer);
  summaries_.push_back(summary);
  layout->addWidget(summary);
  layout->addWidget(stepHint("หลังยืนยัน: ลูกค้าจ่ายเงินก่อน → ร้านโอนให้ → จบรายการ"));
  layout->addStretch();
  return scrolledBody(box);
}

// Redraws everything that depends on the step, the fields, the bank and the busy flags. It must
// not set the text of an input field: that would fire textChanged, which calls refresh() again.
void TransferWizardPage::refresh() {
  const TransferValues v = values();
  caption_->setText(transferStepCaption(step_));
  stack_->setCurrentIndex(static_cast<int>(step_));
  // Trimmed first, so a name made of spaces counts as empty and hides both identity lines.
  const std::string name = trimWhitespace(v.customerName);
  identityName_->setVisible(!name.empty());
  identityId_->setVisible(!name.empty());
  identityName_->setText(qs(name));
  identityId_->setText(qs("เลขบัตร " + maskNationalId(v.nationalId)));
  if (readButton_) {
    readButton_->setText(reading_ ? "กำลังอ่านบัตร…" : "อ่านบัตรตอนนี้");
    readButton_->setEnabled(!reading_);
  }
  if (accountNoCaption_) accountNoCaption_->setText(qs("เลขบัญชี " + bank_));
  for (int i = 0; i < bankList_->count(); ++i) {
    QListWidgetItem* item = bankList_->item(i);
    const std::string bank = transferBanks()[i];
    item->setData(Qt::UserRole, qs(bank));
    item->setText(qs(bank));
    // An unchosen bank keeps the mark's room, so the names line up.
    item->setIcon(materialIcon(MaterialIcon("check"),
                               bank == bank_ ? pos_colors::color(pos_colors::kBrand) : QColor(Qt::transparent), 18));
  }
  const double amount = v.amount();
  for (FeeBox* summary : summaries_) summary->setMoney(amount, fees_.transferFee(amount));
  const std::string rows[] = {name,  maskNationalId(v.nationalId), trimWhitespace(v.phone),
                              bank_, trimWhitespace(v.accountNo),  trimWhitespace(v.accountName)};
  // The remainder gives both sets of labels the same six values. Index 7, for example, is the
  // second set's card number, because 7 % 6 is 1.
  for (size_t i = 0; i < reviewRows_.size(); ++i) reviewRows_[i]->setText(qs(rows[i % std::size(rows)]));
  rebuildActions();
}

// Builds the buttons anew for the current step: one Next button on an input step, decline and
// accept on a consent step.
void TransferWizardPage::rebuildActions() {
  while (QLayoutItem* item = actionsRow_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // The button may be the sender of the click being handled now, so deleting it directly would
      // destroy it in the middle of its own signal. It is hidden at once, so old and new buttons
      // do not show together until the event loop deletes it.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt() hands over the layout item, which is separate from the widget and has to be freed
    // here.
    delete item;
  }
  if (!isTransferConsentStep(step_)) {
    auto* next = makePosButton(PosButtonKind::filled, "ถัดไป");
    next->setObjectName("transfer_next");
    next->setMinimumHeight(48);
    next->setEnabled(!finishing_);
    connect(next, &QPushButton::clicked, this, [this] { goNext(); });
    actionsRow_->addWidget(next);
    // The previous accept button may still be waiting for deletion, so the QPointer has not
    // cleared itself yet.
    accept_ = nullptr;
    return;
  }
  // Both buttons are locked during a card read or the final commit, so a second click cannot
  // interfere.
  const bool busy = reading_ || finishing_;
  auto* decline = makePosButton(PosButtonKind::outlined, "ไม่ยอมรับ");
  decline->setObjectName("transfer_decline");
  decline->setMinimumHeight(48);
  decline->setEnabled(!busy);
  connect(decline, &QPushButton::clicked, this, [this] { onDecline(); });
  QString label = "ยอมรับ";
  if (step_ == TransferStep::review) label = "ยอมรับ · ตรวจแล้ว";
  if (step_ == TransferStep::confirmAgain) label = "ยืนยันส่งเข้าระบบ";
  if (step_ == TransferStep::insertCard) {
    // The label follows the same test as onAccept(): with a complete identity the button moves on,
    // without one it reads the card.
    label = reading_ ? "กำลังอ่านบัตร…" : values().hasIdentity() ? "ถัดไป · ใช้ข้อมูลนี้" : "ยอมรับ · อ่านบัตร";
  }
  accept_ = makePosButton(PosButtonKind::filled, label);
  accept_->setObjectName("transfer_accept");
  accept_->setMinimumHeight(48);
  accept_->setEnabled(!busy);
  connect(accept_, &QPushButton::clicked, this, [this] { onAccept(); });
  actionsRow_->addWidget(decline, 1);
  actionsRow_->addWidget(accept_, 2);
}

void TransferWizardPage::tap() {
  // A sound that fails is ignored, so it cannot hold up the step.
  services_.sound().tap().onError([](std::exception_ptr) {});
}

void TransferWizardPage::notice(const QString& text, int ms) { showTillNotice(this, text, ms); }

// The step is set first because both calls read it. The new step also changes the sync key, so
// syncCd() draws a new request id.
void TransferWizardPage::moveTo(TransferStep step) {
  step_ = step;
  refresh();
  syncCd();
}

// Leaves a step only if transferStepRefusal() has no objection. A phone number of 8 digits, for
// example, shows the notice and keeps the phone step open.
void TransferWizardPage::goNext() {
  tap();
  if (const auto refusal = transferStepRefusal(step_, values())) {
    notice(qs(*refusal), 4000);
    return;
  }
  if (const auto next = nextTransferStep(step_)) {
    moveTo(*next);
  } else {
    finishToCart();
  }
}

// Consent steps move on from here without transferStepRefusal(); the identity check for the card
// step is made in its own case. The guard at the top ignores a second confirmation while the first
// is being committed.
void TransferWizardPage::onAccept() {
  if (finishing_) return;
  tap();
  switch (step_) {
    case TransferStep::privacy:
      moveTo(TransferStep::insertCard);
      break;
    case TransferStep::insertCard:
      if (values().hasIdentity()) {
        moveTo(TransferStep::phone);
      } else {
        readCard();
      }
      break;
    case TransferStep::review:
      moveTo(TransferStep::confirmAgain);
      break;
    case TransferStep::confirmAgain:
      finishToCart();
      break;
    default:
      goNext();
      break;
  }
}

void TransferWizardPage::onDecline() {
  tap();
  notice("ไม่ยอมรับ — ยกเลิกการโอนเงิน", 3000);
  // Comes last because the host takes over here and may remove the page.
  if (actions_.cancel) actions_.cancel();
}

// On the first step there is nothing to go back to, so going back cancels the transfer.
void TransferWizardPage::goBackStep() {
  tap();
  if (const auto previous = previousTransferStep(step_)) {
    moveTo(*previous);
  } else if (actions_.cancel) {
    actions_.cancel();
  }
}

// A click only marks the bank, and the cashier still has to press Next. A bank sent from the
// customer display moves on by itself.
void TransferWizardPage::chooseBank(const std::string& bank) {
  bank_ = bank;
  refresh();
  syncCd();
}

void TransferWizardPage::syncCd() {
  const TransferValues v = values();
  const std::string key = transferSyncKey(step_, v);
  // A new id marks a new question, so a late reply to the old one no longer matches. The key
  // begins with the step name and so differs from the empty starting value, which means the first
  // call draws an id too. The phone and card numbers are not in the key; editing them pushes a
  // snapshot under the same id.
  if (key != syncKey_) {
    syncKey_ = key;
    requestId_ = newUuidV4();
  }
  services_.display.bridge().pushLean(
      transferStepSnapshot(step_, v, requestId_, charge(), services_.shared.shopSettingsProvider.value()));
}

// Asks the bridge for the one kind of reply that the current step can use. checking_ stops a tick
// from starting a second request while one is open. Success and failure both go through done(),
// because a flag left set would end the polling for good.
void TransferWizardPage::pollReplies() {
  if (checking_ || finishing_) return;
  checking_ = true;
  std::weak_ptr<bool> alive = alive_;
  auto done = [this, alive] {
    if (alive.lock()) checking_ = false;
  };
  auto failed = [this, alive, done](std::exception_ptr error) {
    done();
    if (alive.lock()) services_.logger.debug("transfer reply check failed: " + errorText(error));
  };
  LocalCustomerDisplayBridge& bridge = services_.display.bridge();
  const TransferStep step = step_;
  if (isTransferConsentStep(step)) {
    bridge.consumeConsentReply()
        .then([this, alive, done](const std::optional<bool>& accepted) {
          done();
          // An empty reply means there is nothing to act on, and the next tick asks again.
          if (!accepted || !alive.lock() || finishing_) return;
          if (*accepted) {
            onAccept();
          } else {
            onDecline();
          }
        })
        .onError(failed);
  } else if (step == TransferStep::phone) {
    bridge.consumeMemberPhoneReply()
        .then([this, alive, done](const std::optional<std::string>& phone) {
          done();
          // The step is tested again because the page may have moved on during the request; a late
          // number must not overwrite the field and advance another step.
          if (!phone || !alive.lock() || step_ != TransferStep::phone) return;
          phone_->setText(*phone);
          goNext();
        })
        .onError(failed);
  } else {
    // Copied now because an edit can replace requestId_ before the reply arrives.
    // applyFieldReply() compares the two.
    const std::string requestId = requestId_;
    bridge.consumeTransferReply(toName(step), requestId)
        .then([this, alive, done, step, requestId](const std::optional<std::string>& value) {
          done();
          if (value && alive.lock()) applyFieldReply(step, requestId, *value);
        })
        .onError(failed);
  }
}

void TransferWizardPage::applyFieldReply(TransferStep step, const std::string& requestId, const std::string& value) {
  // The cashier may have moved or typed while the reply was read.
  if (finishing_ || step_ != step || requestId_ != requestId) return;
  switch (step) {
    case TransferStep::bank:
      // A name that is not in the list is dropped and the step stays open.
      if (!isTransferBank(value)) return;
      bank_ = value;
      // bank_ is not an input field, so no textChanged fires and both updates have to be called
      // here.
      refresh();
      syncCd();
      break;
    case TransferStep::accountNo:
      accountNo_->setText(value);
      break;
    case TransferStep::accountName:
      accountName_->setText(value);
      break;
    // Only the amount is left, since pollReplies() handles the consent and phone steps separately.
    default:
      amount_->setText(value);
      break;
  }
  // The reply has to pass the same check as typed input. A refused value stays in the field, with
  // the notice shown.
  goNext();
}

// Reads the card without blocking, and reading_ allows one read at a time. Success fills in name
// and number and goes to the phone step; failure stays on the current step.
void TransferWizardPage::readCard() {
  if (reading_) return;
  reading_ = true;
  refresh();
  notice("กำลังอ่านบัตร… ถ้ามีหน้าต่าง USB ให้กดอนุญาต", 2000);
  std::weak_ptr<bool> alive = alive_;
  Future<ThaiIdCardData> read;
  // A missing reader or an exception thrown by the hook itself becomes a failed future, so these
  // errors also reach the handler below that clears reading_.
  try {
    if (!services_.hooks.readCard) throw ThaiIdCardReadException("ไม่พบเครื่องอ่านบัตร");
    read = services_.hooks.readCard(services_.shared.shopSettingsProvider.value().idCardReader);
  } catch (...) {
    read = Future<ThaiIdCardData>::error(std::current_exception());
  }
  read.then([this, alive](const ThaiIdCardData& card) {
        if (!alive.lock()) return;
        // Cleared before the fields are filled, so the redraws that follow enable the buttons
        // again.
        reading_ = false;
        nationalId_->setText(digitsOnly(card.citizenId));
        customerName_->setText(trimWhitespace(card.fullNameTh()));
        syncCd();
        notice(qs("อ่านบัตรแล้ว: " + trimWhitespace(card.fullNameTh())));
        moveTo(TransferStep::phone);
      })
      .onError([this, alive](std::exception_ptr error) {
        if (!alive.lock()) return;
        reading_ = false;
        // Rethrown to sort the error by type: the reader's own message is shown as it is, others
        // get a general prefix.
        try {
          std::rethrow_exception(error);
        } catch (const ThaiIdCardReadException& failure) {
          notice(qs(failure.what()), 6000);
        } catch (...) {
          notice(qs("อ่านบัตรไม่สำเร็จ: " + errorText(error)), 6000);
        }
        // Typed text is left alone, so the cashier can enter the name and number by hand.
        refresh();
      });
}

void TransferWizardPage::pickContact() {
  std::weak_ptr<bool> alive = alive_;
  services_.hooks.openContactPicker(this, ShopServiceKind::transfer)
      .then([this, alive](const std::optional<ServiceContact>& contact) {
        if (!contact || !alive.lock()) return;
        // Skips empty values, so a contact with gaps does not erase what has already been entered.
        auto fill = [](ServiceField* field, const std::string& value) {
          if (!value.empty()) field->setText(value);
        };
        fill(customerName_, contact->customerName);
        fill(nationalId_, contact->nationalId);
        fill(phone_, contact->phone);
        if (!contact->bankName.empty()) bank_ = contact->bankName;
        fill(accountNo_, contact->accountNo);
        fill(accountName_, contact->accountName);
        refresh();
        syncCd();
        notice(qs("เลือก " + contact->title() + " แล้ว"));
        // Steps the contact has answered are skipped: with an identity and a phone the page goes
        // to the bank, with an identity alone to the phone. Without a full identity it stays where
        // it is.
        if (values().hasIdentity()) moveTo(contact->phone.empty() ? TransferStep::phone : TransferStep::bank);
      });
}

// Turns the answers into cart lines and a service request and commits both together. A failure
// shows a notice and leaves the page open with its values, ready for another try.
void TransferWizardPage::finishToCart() {
  if (finishing_) return;
  finishing_ = true;
  refresh();
  // Needed for the check after the try block, because close() may destroy the page while this
  // method is still running.
  std::weak_ptr<bool> alive = alive_;
  try {
    const auto& session = services_.shared.sessionProvider.value();
    // The request needs the store id from the session, so nothing is written without one.
    if (!session) throw std::runtime_error("ไม่พบการเข้าสู่ระบบร้าน กรุณาเข้าสู่ระบบใหม่");
    const TransferValues v = values();
    const ShopSettings& settings = services_.shared.shopSettingsProvider.value();
    const ServiceFeeCharge fee = charge();
    const double amount = v.amount();
    // What the customer pays: an amount of 1000 with a fee total of 15 is announced as 1015.
    const double total = amount + fee.feeTotal;
    // Read once, so the cart lines and the request carry the same time.
    const DateTime now = services_.clock.now();
    const auto lines =
        serviceCartLines(ShopServiceKind::transfer, "โอนเงิน " + bank_ + " " + trimWhitespace(v.accountNo), amount, fee,
                         !fees_.transferVatEnabled, now);
    const auto request = serviceRequest(session->storeId, ShopServiceKind::transfer, now, amount, fee.feeTotal,
                                        {.customerName = v.customerName,
                                         .nationalId = v.nationalId,
                                         .phone = v.phone,
                                         .bankName = bank_,
                                         .accountNo = trimWhitespace(v.accountNo),
                                         .accountName = trimWhitespace(v.accountName),
                                         .note = "รอชำระจากลูกค้า · ร้านโอนหลังรับเงิน"});
    const bool recorded = commitServiceToCart(services_, lines, request);
    // Pushed only after the commit has returned, so an exception there leaves the display on the
    // confirmation step.
    services_.display.bridge().pushLean(transferWaitingSnapshot(v, fee, settings));
    const QString confirmation = qs("รอชำระ " + serviceMoney(total) + " แล้วร้านโอนให้ลูกค้า");
    // The confirmation appears only if the commit reports success, but the page is closed either
    // way.
    if (recorded) noticeAfterFrame(services_, this, confirmation, 5000);
    if (actions_.close) actions_.close();
  } catch (const std::exception& error) {
    if (alive.lock()) notice(qs(std::string("ยืนยันรายการไม่สำเร็จ: ") + error.what()));
  }
  // If the page is still there, the buttons are unlocked again, after an error as well as after a
  // normal run.
  if (alive.lock()) {
    finishing_ = false;
    refresh();
  }
}

}  // namespace tamberlo
