/*
 * Shows one bill and starts the flows that change or print it. The page keeps the bill's id and
 * looks the row up again whenever it needs it, and rebuild() replaces the whole content tree when
 * the row, the session or the busy flag changes. The flows are coroutines: they check rights and
 * state, wait for a dialog or a service, confirm through a weak pointer that the page still
 * exists, and then show the outcome as a notice. Because content is replaced, no flow keeps a
 * pointer to a widget inside it.
 */
#include "features/till/history/sale_detail_page.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/history/bill_management_page.hpp"
#include "features/till/history/cancel_reason_dialog.hpp"
#include "features/till/history/financial_document_actions.hpp"
#include "features/till/history/tax_invoice_flow.hpp"
#include "features/till/parts/till_notice.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/text/sales_history_format.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

namespace {

constexpr QRgb kDetailRed = 0xFFB42318;
constexpr QRgb kDetailGrey = 0xFF8A94A6;

// The key takes all the spare width, which pushes the value to the right edge.
QWidget* detailKeyValue(const QString& key, const QString& value, bool emphasised = false) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  layout->addWidget(posWrappedLabel(key, emphasised ? 17 : 14, pos_colors::kInk, emphasised ? 700 : 400), 1);
  auto* shown =
      posWrappedLabel(value, emphasised ? 19 : 14, emphasised ? kDetailRed : pos_colors::kInk, emphasised ? 700 : 400);
  shown->setAlignment(Qt::AlignRight);
  layout->addWidget(shown);
  return row;
}

// An absent text and an empty one both come back empty, so the member card treats them alike.
QString memberText(const OptionalText& text) { return text ? qs(*text) : QString(); }

// What a reprint asks, and the starting choices.
struct ReprintOffer {
  // The first two fields decide which tick boxes the dialog has.
  bool offersPromptPay = false;
  bool hasTransferQr = false;
  // The last two are the ticks it starts with, and the values printed when nothing is asked.
  bool promptPay = false;
  bool transfer = false;
};

// A choice stored on the bill wins over the default. With printTransferQr stored as false on a
// bill that has merchant QRs, hasTransferQr is true and transfer is false, so the box is offered
// unticked. With nothing stored and no QRs, the transfer box is left out.
ReprintOffer reprintOffer(const Sale& sale, const ShopSettings& settings) {
  ReprintOffer offer;
  const bool merchantQrs = !sale.merchantReceiptQrs.empty() || !sale.receiptImageQrChannelIds.empty();
  offer.offersPromptPay = !trimWhitespace(settings.promptPayId).empty();
  offer.hasTransferQr = sale.printTransferQr.has_value() || merchantQrs;
  offer.promptPay = sale.printPromptPayQr.value_or(settings.printPromptPayOnSlip);
  offer.transfer = sale.printTransferQr.value_or(merchantQrs);
  return offer;
}

}  // namespace

// Carried out of the reprint dialog in a std::any, or filled straight from the offer when no
// dialog is shown.
struct SaleDetailPage::ReprintChoice {
  bool promptPay = false;
  bool transfer = false;
};

SaleDetailPage::SaleDetailPage(SalesHistoryServices services, std::string saleId, std::string storeId, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("รายละเอียดบิล"), new QScrollArea, parent),
      services_(std::move(services)),
      saleId_(std::move(saleId)),
      storeId_(std::move(storeId)) {
  setBackground(QColor::fromRgba(pos_colors::kPage));
  // findChild looks at descendants alone, so it finds a bar that the workspace has wrapped; the
  // cast below covers a bar that is returned as it is. rebuild() still allows for neither having
  // matched.
  appBar_ = static_cast<PosChromeAppBar*>(PosWorkspace::appBar()->findChild<PosChromeAppBar*>());
  if (!appBar_) appBar_ = qobject_cast<PosChromeAppBar*>(PosWorkspace::appBar());
  // Relies on the QScrollArea handed to the base constructor above being the body.
  scroll_ = static_cast<QScrollArea*>(body());
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  setPosScrollTransparent(scroll_);
  // The push styles and lays out an empty scroll area; the bill is built
  // on the next turn, once the page has its parent and its size.
  scroll_->setWidget(new QWidget);
  bindToLifetime(this, services_.saleQueue.listen([this] { onQueue(); }));
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  // With filled_ still false this sets the title and shownRow_ and stops before any content is
  // built.
  rebuild();
  const std::weak_ptr<bool> alive = alive_;
  // The page can be closed before the posted turn comes, so the task tests the weak pointer before
  // it uses this.
  services_.scheduler.post([this, alive] {
    if (alive.expired()) return;
    filled_ = true;
    rebuild();
  });
}

SaleDetailPage::~SaleDetailPage() { life_.reset(); }

// Gives null without a session, for a session of another shop, or when the queue has no such row.
// Store ids are compared as normalized phone numbers, so two spellings of one number count as the
// same shop. Callers read null as "no such bill": the page shows its not-found text and the flows
// stop.
SaleRow SaleDetailPage::sale() const {
  const auto& session = services_.shared.sessionProvider.value();
  if (!session || session->storeId.empty() || normalizePhone(session->storeId) != normalizePhone(storeId_)) {
    return nullptr;
  }
  return services_.saleQueue.get(saleId_, storeId_);
}

// Read afresh on each call, so a flow sees the rights as they are at the click, while a button
// shows them as they were at the last rebuild.
bool SaleDetailPage::can(StaffPermission permission) const {
  return services_.staffPermissions.value().contains(permission);
}

// A real change rebuilds the page, which is how the buttons are disabled and the progress text
// appears. Calling it with the current value costs nothing.
void SaleDetailPage::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  rebuild();
}

// The queue does not say which bill changed. Comparing the row with the one last shown skips the
// rebuild when the change was to another bill.
void SaleDetailPage::onQueue() {
  // Rows are never changed in place: the same row is the same bill.
  if (sale() != shownRow_) rebuild();
}

void SaleDetailPage::rebuild() {
  const SaleRow bill = sale();
  // Recorded before the early return below, so that onQueue() has a row to compare with even while
  // the content is unbuilt.
  shownRow_ = bill;
  if (appBar_) appBar_->titleLabel()->setText(bill ? qs(bill->receiptNo) : QString("รายละเอียดบิล"));
  if (!filled_) return;
  QWidget* content = nullptr;
  if (!bill) {
    content = posWrappedLabel("ไม่พบบิลนี้", 16, pos_colors::kSlate);
    static_cast<QLabel*>(content)->setAlignment(Qt::AlignCenter);
    content->setObjectName("sale-not-found");
  } else {
    content = buildBill(*bill);
  }
  // Given its width before the swap, the new tree is laid out once, when the
  // scroll area shows it, not first at its own size hint and then again.
  content->resize(scroll_->viewport()->width(), content->height());
  // Later: a button of the old bill may be the one being clicked.
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  // setWidget deletes the area's previous widget at once. takeWidget has already released it, so
  // the old tree lives until its deferred deletion.
  scroll_->setWidget(content);
}

// Two flags shape the page: returnInfo marks a credit note, and the status marks a voided bill.
// They are independent, so a row can be both; the credit note's wording then wins for the total.
QWidget* SaleDetailPage::buildBill(const Sale& sale) {
  const bool creditNote = sale.returnInfo != nullptr;
  const bool voided = sale.status == SaleStatus::voided;
  auto* content = new QWidget;
  content->setObjectName("sale-detail");
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 32);
  layout->setSpacing(8);
  auto* number = posWrappedLabel(qs(sale.receiptNo), 24, voided ? kDetailGrey : kDetailRed, 700);
  number->setObjectName("sale-receipt-no");
  layout->addWidget(number);
  layout->addWidget(posWrappedLabel(historyTime(sale.createdAt), 14, pos_colors::kSlate));
  if (creditNote) {
    auto* note =
        posWrappedLabel("ใบลดหนี้ · อ้างอิง " + qs(sale.returnInfo->sourceReceiptNo) + "\n" + qs(sale.returnInfo->reason),
                        14, kDetailRed, 600);
    note->setObjectName("sale-credit-note");
    layout->addWidget(note);
  }
  if (sale.hasReturns()) {
    auto* note =
        posWrappedLabel("บิลนี้มีใบลดหนี้ " + QString::number(sale.refundDocumentIds.size()) + " ฉบับ · คงยอดบิลเดิมไว้ในประวัติ",
                        14, pos_colors::kSlate);
    note->setObjectName("sale-refunds-note");
    layout->addWidget(note);
  }
  if (voided) {
    QString text = "ยกเลิกแล้ว";
    if (sale.cancelledAt) text += " · " + historyTime(*sale.cancelledAt);
    // A void without a stored reason shows a dash.
    text += "\nเหตุผล: " + (sale.cancelReason ? qs(*sale.cancelReason) : QString("-"));
    auto* box = posWrappedLabel(text, 14, kDetailRed, 600);
    box->setObjectName("sale-void-box");
    setPosBoxLook(box, posNoticeLook(pos_colors::kErrorPale, pos_colors::kErrorLine, 10).withPadding({10, 10, 10, 10}));
    layout->addWidget(box);
  }
  layout->addWidget(buildMemberCard(sale));
  for (const CartLine& line : sale.lines) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 2, 0, 2);
    // A credit note's signs are dropped because its wording already says the goods come back: a
    // quantity of -2 reads as 2. On an ordinary bill, 3 at 50 with a discount of 20 gives 3 * 50 -
    // 20 = 130.
    const double qty = creditNote ? std::fabs(line.qty) : line.qty;
    const double amount = line.unitPrice * line.qty - line.discount;
    rowLayout->addWidget(posWrappedLabel((creditNote ? "คืน " : "") + qs(line.name) + " × " + billNumber(qty, true), 14,
                                         pos_colors::kInk),
                         1);
    auto* value = posWrappedLabel(historyMoney(creditNote ? std::fabs(amount) : amount), 14, pos_colors::kInk);
    value->setAlignment(Qt::AlignRight);
    rowLayout->addWidget(value);
    layout->addWidget(row);
  }
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  setPosTextColor(divider, pos_colors::kLine);
  layout->addWidget(divider);
  layout->addWidget(detailKeyValue("ส่วนลด", historyMoney(sale.discount)));
  // A bill without VAT has no VAT row at all, not a row of zero.
  if (sale.vatAmount != 0) {
    const QString vatKey =
        creditNote
            ? QString("VAT ที่ลด")
            : "VAT " + QString::number(std::lround(services_.shared.shopSettingsProvider.value().vatRate * 100)) + "%";
    layout->addWidget(detailKeyValue(vatKey, historyMoney(std::fabs(sale.vatAmount))));
  }
  const QString totalKey = creditNote ? "ยอดคืนเงิน" : voided ? "ยอดที่ยกเลิก" : "ยอดสุทธิ";
  QWidget* total = detailKeyValue(totalKey, historyMoney(std::fabs(sale.total)), true);
  total->setObjectName("sale-total");
  layout->addWidget(total);
  // A voided bill loses the action row and gets the document buttons instead. A credit note that
  // is not voided has both.
  if (!voided) layout->addWidget(buildActions(sale));
  // The enabled state is fixed at construction. A change of busy_ reaches these buttons because
  // the rebuild makes new ones.
  if (creditNote || voided) layout->addWidget(new FinancialDocumentActions(services_.documents, sale, !busy_));
  if (sale.hasReturns()) layout->addWidget(buildCreditNotes(sale));
  if (busy_) {
    auto* progress = posWrappedLabel("กำลังดำเนินการ…", 14, pos_colors::kSlate);
    progress->setObjectName("sale-busy");
    progress->setAlignment(Qt::AlignCenter);
    layout->addWidget(progress);
  }
  layout->addStretch(1);
  return content;
}

// The whole card is a button that opens the member picker, with a smaller button inside it that
// picks or clears. The title falls back from name to phone to a "no member" text, so a member with
// a phone alone shows it on both lines.
QWidget* SaleDetailPage::buildMemberCard(const Sale& sale) {
  const QString name = memberText(sale.memberName);
  const QString phone = memberText(sale.memberPhone);
  const bool hasMember = !name.isEmpty() || !phone.isEmpty();
  // Depends on the bill and the busy flag. The staff right is checked in editMember() and
  // clearMember() when they run.
  const bool editable = sale.canEditBill() && !busy_;
  auto* card = new QPushButton;
  card->setObjectName("sale-member-card");
  card->setFlat(true);
  card->setEnabled(editable);
  setPosBoxLook(card, posCardLook(12));
  auto* layout = new QHBoxLayout(card);
  layout->setContentsMargins(12, 10, 8, 10);
  auto* badge = new QLabel;
  badge->setPixmap(materialIcon("person", QColor::fromRgba(pos_colors::kBrand), 24).pixmap(24, 24));
  layout->addWidget(badge);
  auto* texts = new QVBoxLayout;
  texts->addWidget(posWrappedLabel(!name.isEmpty() ? name
                                   : hasMember     ? phone
                                                   : QString("ยังไม่ได้ผูกสมาชิก"),
                                   15, pos_colors::kInk, 600));
  texts->addWidget(posWrappedLabel(hasMember && !phone.isEmpty() ? phone : QString("กดเพื่อใส่สมาชิกลงบิลย้อนหลัง"), 13,
                                   pos_colors::kSlate));
  layout->addLayout(texts, 1);
  auto* button = new QToolButton;
  button->setObjectName(hasMember ? "sale-member-clear" : "sale-member-pick");
  button->setIcon(
      materialIcon(hasMember ? MaterialIcon("close") : MaterialIcon("add"), QColor::fromRgba(pos_colors::kInk), 20));
  button->setToolTip(hasMember ? "ลบสมาชิก" : "เลือกสมาชิก");
  // Disabled together with the card, so neither button acts while the other is off.
  button->setEnabled(editable);
  layout->addWidget(button);
  connect(card, &QPushButton::clicked, this, [this] { editMember(); });
  // hasMember is the state at build time, which matches the icon and tooltip on the button.
  connect(button, &QToolButton::clicked, this, [this, hasMember] { hasMember ? clearMember() : editMember(); });
  // A push button takes its size hint from its own text and icon, not from the layout inside it,
  // so it needs a minimum height.
  card->setMinimumHeight(64);
  return card;
}

// Builds the row for a bill that is not voided. A credit note has no receipt, management or tax
// invoice button, and can at most offer the member edit.
QWidget* SaleDetailPage::buildActions(const Sale& sale) {
  const bool creditNote = sale.returnInfo != nullptr;
  auto* row = new QWidget;
  row->setObjectName("sale-actions");
  auto* layout = new WrapLayout(row);
  // The page is the connection's context object, so an action is not called once the page is gone.
  // The object name is fixed per action and stays the same across rebuilds.
  auto add = [&](const char* id, MaterialIcon icon, const QString& label, bool enabled, auto action) {
    auto* button = makePosButton(PosButtonKind::outlined, label);
    button->setIcon(materialIcon(icon, QColor::fromRgba(pos_colors::kBrand), 20));
    button->setMinimumWidth(button->sizeHint().width() + 16);
    button->setObjectName(id);
    button->setEnabled(enabled);
    connect(button, &QPushButton::clicked, this, action);
    layout->addWidget(button);
  };
  if (!creditNote) {
    add("sale-print-receipt", "print", "พิมพ์ใบเสร็จ", !busy_, [this] { printReceipt(); });
    // Either right opens the management page; manageBill() then tells that page which of its
    // actions are allowed.
    const bool mayManage = can(StaffPermission::editBill) || can(StaffPermission::voidBill);
    add("sale-manage-bill", "tune", "จัดการบิล", !busy_ && mayManage, [this] { manageBill(); });
  }
  if (sale.canEditBill()) add("sale-edit-member", "person", "แก้สมาชิก", !busy_, [this] { editMember(); });
  // The tax invoice is offered for a bill with no returns against it.
  if (!creditNote && !sale.hasReturns())
    add("sale-tax-invoice", "receipt", "ใบกำกับภาษี", !busy_, [this] { taxInvoice(); });
  return row;
}

// Finds the bill's credit notes by scanning the sales list for rows of the same store whose
// returnInfo names this sale as its source. Without a loaded list the box holds its heading alone.
QWidget* SaleDetailPage::buildCreditNotes(const Sale& sale) {
  auto* box = new QWidget;
  box->setObjectName("sale-credit-notes");
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->addWidget(posWrappedLabel("เอกสารคืน / ยกเลิกรายสินค้า", 15, pos_colors::kInk, 700));
  const ReportSalesList& list = services_.sales.value();
  if (!list) return box;
  for (const SaleRow& note : *list) {
    // The order matters: the row is tested for null before its fields are read, and returnInfo
    // before its sourceSaleId.
    if (!note || note->storeId != sale.storeId || !note->returnInfo || note->returnInfo->sourceSaleId != sale.id) {
      continue;
    }
    auto* card = new QFrame;
    card->setObjectName("sale-credit-note-card");
    setPosBoxLook(card, posCardLook(10));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(
        posWrappedLabel(qs(note->receiptNo) + " · " + historyTime(note->createdAt), 14, pos_colors::kInk, 600));
    cardLayout->addWidget(
        posWrappedLabel(qs(note->returnInfo->reason) + " · คืน " + historyMoney(std::fabs(note->total)) + " บาท", 13,
                        pos_colors::kSlate));
    for (const CartLine& line : note->lines) {
      cardLayout->addWidget(posWrappedLabel(
          qs(line.name) + " × " + billNumber(std::fabs(line.qty), true) + " " + qs(line.unit), 13, pos_colors::kSlate));
    }
    // The actions widget takes the note by value, so it does not depend on the list after this
    // loop.
    cardLayout->addWidget(new FinancialDocumentActions(services_.documents, *note, !busy_));
    layout->addWidget(card);
  }
  return box;
}

// Prints the receipt again, first asking which QR codes go on the slip where there is a choice to
// make. A dismissed dialog prints nothing.
Future<void> SaleDetailPage::printReceipt() {
  const SaleRow bill = sale();
  if (!bill) co_return;
  const std::weak_ptr<bool> alive = alive_;
  // Copied, so the offer and the printer check work from one state of the settings.
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  if (!settings.slipPrinter.device.enabled) {
    showTillNotice(this, BillManagementService::kPrinterOff);
    co_return;
  }
  const ReprintOffer offer = reprintOffer(*bill, settings);
  ReprintChoice choice{offer.promptPay, offer.transfer};
  // Voided bills and credit notes are printed without a question, as is a bill for which neither
  // QR is on offer. The starting choices then stand.
  const bool ask =
      bill->status != SaleStatus::voided && !bill->returnInfo && (offer.offersPromptPay || offer.hasTransferQr);
  if (ask) {
    const bool merchantQrs = !bill->merchantReceiptQrs.empty();
    const bool anyQrs = merchantQrs || !bill->receiptImageQrChannelIds.empty();
    const std::optional<ReprintChoice> asked =
        co_await showFormDialog<ReprintChoice>(this, [offer, merchantQrs, anyQrs] {
          auto* content = new QWidget;
          auto* layout = new QVBoxLayout(content);
          layout->setContentsMargins(0, 0, 0, 0);
          auto check = [layout](const char* id, const QString& title, const QString& subtitle, bool on) {
            auto* box = new QCheckBox(title);
            box->setObjectName(id);
            box->setChecked(on);
            layout->addWidget(box);
            layout->addWidget(posWrappedLabel(subtitle, 12, pos_colors::kSlate));
            return box;
          };
          // A box stays null when its question is not asked, and the print action then falls back
          // to the offer's value.
          QCheckBox* promptPay = nullptr;
          QCheckBox* transfer = nullptr;
          if (offer.offersPromptPay) {
            promptPay = check("reprint-promptpay", "พิมพ์ QR พร้อมเพย์ลงสลิป", "เลือกได้เฉพาะบิลนี้", offer.promptPay);
          }
          if (offer.hasTransferQr) {
            transfer = check("reprint-transfer", anyQrs ? "พิมพ์ QR รับชำระเงินลงสลิป" : "พิมพ์ QR เงินโอนลงสลิป",
                             merchantQrs ? "ใช้ QR และยอดเงินที่บันทึกไว้ในบิลนี้" : "ใช้รูป QR ของร้านในบิลนี้ที่บันทึกไว้บนเครื่องนี้",
                             offer.transfer);
          }
          auto* frame = new PosDialogFrame("พิมพ์ใบเสร็จ", content);
          frame->setObjectName("reprint-dialog");
          frame->addButton("ยกเลิก");
          frame
              ->addButton("พิมพ์",
                          [promptPay, transfer, offer]() -> std::any {
                            // Must be a ReprintChoice, the type the dialog is opened for. The
                            // ticks are read when the action runs.
                            return ReprintChoice{promptPay ? promptPay->isChecked() : offer.promptPay,
                                                 transfer ? transfer->isChecked() : offer.transfer};
                          })
              ->setObjectName("reprint-print");
          return static_cast<QWidget*>(frame);
        });
    if (!asked || alive.expired()) co_return;
    choice = *asked;
  }
  setBusy(true);
  const BillChangeResult printed = co_await services_.bills().reprint(
      {.saleId = saleId_,
       .storeId = storeId_,
       .promptPayQr = choice.promptPay,
       .transferQr = offer.hasTransferQr ? std::optional<bool>(choice.transfer) : std::nullopt});
  // Tested before setBusy(), which would rebuild a page that no longer exists.
  if (alive.expired()) co_return;
  setBusy(false);
  if (!printed.message.empty()) showTillNotice(this, qs(printed.message));
}

// Changes nothing without the edit right, on a bill that cannot be edited or while busy. A missing
// picker ends the same way as a pick that was called off.
Future<void> SaleDetailPage::editMember() {
  const SaleRow bill = sale();
  if (!can(StaffPermission::editBill) || !bill || !bill->canEditBill() || busy_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  const std::optional<Member> member =
      services_.memberPicker ? co_await services_.memberPicker(this) : std::optional<Member>();
  if (!member || alive.expired()) co_return;
  co_await changeMember(member);
}

Future<void> SaleDetailPage::clearMember() {
  const SaleRow bill = sale();
  if (!can(StaffPermission::editBill) || !bill || !bill->canEditBill() || busy_) co_return;
  // No member means "remove" here. editMember() returns before this call when nothing was picked,
  // so a cancelled pick cannot clear the bill.
  co_await changeMember(std::nullopt);
}

Future<void> SaleDetailPage::changeMember(std::optional<Member> member) {
  const std::weak_ptr<bool> alive = alive_;
  const BillChangeResult changed =
      co_await services_.bills().setMember({.saleId = saleId_, .storeId = storeId_, .member = std::move(member)});
  if (alive.expired()) co_return;
  // Rebuilt whether or not the change was accepted, so the card shows what the queue now holds.
  rebuild();
  if (!changed.message.empty()) showTillNotice(this, qs(changed.message));
}

// Opens the management page and carries out the action it closes with. A voided bill or a credit
// note cannot be managed, and at least one of the two rights is needed.
Future<void> SaleDetailPage::manageBill() {
  const SaleRow bill = sale();
  const bool edit = can(StaffPermission::editBill);
  const bool voidRight = can(StaffPermission::voidBill);
  if (!bill || bill->status == SaleStatus::voided || bill->returnInfo || (!edit && !voidRight)) co_return;
  const std::weak_ptr<bool> alive = alive_;
  // Returning goods takes both the orders right and the void right.
  const BillManagementRights rights{
      .allowEdit = edit, .allowReturn = can(StaffPermission::orders) && voidRight, .allowVoid = voidRight};
  // The management page works on a copy, so a queue change while it is open does not alter what it
  // shows.
  const Sale opened = *bill;
  const std::optional<BillManagementResult> result = co_await pushPosPage<BillManagementResult>(
      this, [opened, rights] { return new BillManagementPage(opened, rights); });
  if (!result || alive.expired()) co_return;
  // The bill may have been voided while the page was open, so it is looked up again before
  // anything is done to it.
  const SaleRow again = sale();
  if (!again || again->status == SaleStatus::voided || again->returnInfo) co_return;
  switch (result->action) {
    case BillManagementAction::voidBill:
      co_await cancelBill();
      break;
    case BillManagementAction::returnItems:
      // The rights are read again for the return, since they may have changed since the page
      // opened, and returnPage may be unset.
      if (can(StaffPermission::orders) && can(StaffPermission::voidBill) && services_.returnPage) {
        try {
          co_await services_.returnPage(this, again->receiptNo);
        } catch (...) {
          if (!alive.expired()) showTillNotice(this, "ทำรายการไม่สำเร็จ: " + qs(errorText(std::current_exception())));
        }
      }
      break;
    case BillManagementAction::save: {
      const BillChangeResult saved = co_await services_.bills().saveEdit(
          {.saleId = saleId_, .storeId = storeId_, .lines = result->lines, .billDiscount = result->billDiscount});
      if (!alive.expired() && !saved.message.empty()) showTillNotice(this, qs(saved.message));
      break;
    }
  }
  // The branches above wait as well, so the page is tested once more here.
  if (!alive.expired()) rebuild();
}

// Both callbacks hold a weak pointer and can be called after the page has closed. The page pointer
// itself has no such guard, so a flow has to ask shown() after a wait before using it.
SaleDetailHost SaleDetailPage::host() {
  const std::weak_ptr<bool> alive = alive_;
  return {.page = this,
          .setBusy =
              [this, alive](bool busy) {
                if (!alive.expired()) setBusy(busy);
              },
          .shown = [alive] { return !alive.expired(); }};
}

Future<void> SaleDetailPage::cancelBill() {
  const BillChangeResult allowed = services_.bills().checkVoid(saleId_, storeId_);
  // The check can carry a message even when it allows the void, so the notice comes first and the
  // refusal is tested separately.
  if (!allowed.message.empty()) showTillNotice(this, qs(allowed.message));
  if (!allowed.ok()) co_return;
  const std::weak_ptr<bool> alive = alive_;
  // The warning about real transfers and payments appears for a bill that cannot be edited.
  // allowed.bill is read after ok() has passed.
  const std::optional<std::string> reason = co_await askCancelReason(this, !allowed.bill->canEditBill());
  if (!reason || alive.expired()) co_return;
  setBusy(true);
  const BillChangeResult voided =
      co_await services_.bills().voidBill({.saleId = saleId_, .storeId = storeId_, .reason = *reason});
  if (alive.expired()) co_return;
  setBusy(false);
  if (!voided.message.empty()) showTillNotice(this, qs(voided.message));
}

Future<void> SaleDetailPage::taxInvoice() {
  if (busy_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  // A failure anywhere in the flow becomes a notice, or is dropped when the page has already
  // closed.
  try {
    co_await issueTaxInvoice(services_, host(), saleId_, storeId_);
  } catch (...) {
    if (!alive.expired()) showTillNotice(this, "ทำรายการไม่สำเร็จ: " + qs(errorText(std::current_exception())));
  }
}

}  // namespace tamberlo
