/*
 * Lets the customer fill in one field of a transfer and sends it back over the bridge under the
 * request's id. The constructor fixes the field and the id, takes a starting value and calls
 * rebuild(), which replaces the form with the one for that field. Taps change value_ and rebuild
 * the form, while changes that leave the form standing go through refresh(), which brings the
 * title, message and enabled states in line with busy_, value_ and message_. submit() checks the
 * value, locks the entry through busy_ and writes the reply; a failed write unlocks it for another
 * try.
 */
#include "features/customer_display/customer_transfer_entry.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/customer_display/account_name_entry.hpp"
#include "features/customer_display/bank_logo.hpp"
#include "features/customer_display/display_keypad.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "services/bridge/transfer_amount_satang.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// The fields a request may ask for. They are compared by content, as the searched value is a
// std::string, and rebuild(), transferTitle() and submit() test for the same spellings.
constexpr const char* kTransferFields[] = {"bank", "accountNo", "accountName", "amount"};

// Gives an empty string when the key is missing, when its value is not a string and when the
// request is no object, so callers test only for emptiness.
std::string requestText(const nlohmann::ordered_json& request, const char* key) {
  const auto found = request.find(key);
  return found != request.end() && found->is_string() ? found->get<std::string>() : "";
}

// The last return serves "accountNo", the one accepted field without a test of its own.
QString transferTitle(const std::string& field) {
  if (field == "bank") return "เลือกธนาคารปลายทาง";
  if (field == "accountName") return "ชื่อบัญชีปลายทาง";
  if (field == "amount") return "กรอกจำนวนเงินโอน (บาท)";
  return "กรอกเลขบัญชีปลายทาง";
}

QLabel* entryText(const QString& text, int size, int weight, const char* objectName) {
  auto* label = new PosWrappedLabel(text);
  label->setObjectName(objectName);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(posFont(size, weight));
  setPosTextColor(label, pos_colors::kWhite);
  return label;
}

}  // namespace

// Both parts are needed: a reply is sent under the request's id, and an unknown field would fall
// through to the account number form in rebuild().
bool isCustomerTransferRequest(const nlohmann::ordered_json& request) {
  const std::string id = requestText(request, "requestId");
  const std::string field = requestText(request, "field");
  return !id.empty() &&
         std::find(std::begin(kTransferFields), std::end(kTransferFields), field) != std::end(kTransferFields);
}

// field_ and requestId_ are read here once. setRequest() does not read them again, so a request
// for another field or with another id needs a new entry.
CustomerTransferEntry::CustomerTransferEntry(CustomerDisplayServices& services, nlohmann::ordered_json request,
                                             QWidget* parent)
    : QWidget(parent), services_(services), request_(std::move(request)) {
  setObjectName("CustomerTransferEntry");
  field_ = text("field");
  requestId_ = text("requestId");
  const std::string value = text("value");
  // The card name stands in only for an account name without a value. With value "" and cardName
  // "A B" the entry starts with "A B"; an empty bank, number or amount stays empty.
  value_ = qs(!value.empty() || field_ != "accountName" ? value : text("cardName"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  title_ = entryText("", 26, 800, "transfer_entry_title");
  column->addWidget(title_);
  column->addWidget(entryText("ลูกค้ากรอกเอง หรือให้ร้านกรอกให้ได้", 16, 500, "transfer_entry_hint"));
  formHolder_ = new QVBoxLayout;
  column->addLayout(formHolder_, 1);
  messageLabel_ = entryText("", 18, 700, "transfer_entry_message");
  column->addWidget(messageLabel_);
  send_ = new QPushButton("ยืนยันส่งให้ร้าน");
  send_->setObjectName("transfer_entry_send");
  send_->setMinimumHeight(56);
  send_->setFocusPolicy(Qt::NoFocus);
  setPosDisplayKey(send_, PosDisplayKey::strong, 22);
  connect(send_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(send_);
  // Comes last because refresh(), called from rebuild(), uses the title, the message label and the
  // send button.
  rebuild();
}

CustomerTransferEntry::~CustomerTransferEntry() { *alive_ = false; }

std::string CustomerTransferEntry::text(const char* key) const { return requestText(request_, key); }

// Entries that are not strings are skipped, and a missing or wrongly typed list gives no banks, so
// the opened list then has no cards.
std::vector<std::string> CustomerTransferEntry::banks() const {
  std::vector<std::string> banks;
  const auto found = request_.find("banks");
  if (found == request_.end() || !found->is_array()) return banks;
  for (const auto& bank : *found) {
    if (bank.is_string()) banks.push_back(bank.get<std::string>());
  }
  return banks;
}

// Neither value_ nor message_ is touched, so what the customer has entered survives a repeated
// request. An open bank list stays open too.
void CustomerTransferEntry::setRequest(nlohmann::ordered_json request) {
  request_ = std::move(request);
  if (nameEntry_) nameEntry_->setCardName(qs(text("cardName")));
  // The name form is kept, since a rebuild would replace the AccountNameEntry the customer is
  // typing in; it gets the new card name above. The other forms read the bank or the bank list
  // from the request while being built, so they are built anew.
  if (field_ == "accountName") {
    refresh();
  } else {
    rebuild();
  }
}

// Replaces the form from value_, listOpen_ and request_. State that must outlive a tap belongs in
// those members, not in the form's widgets.
void CustomerTransferEntry::rebuild() {
  if (form_) {
    formHolder_->removeWidget(form_);
    // Out of the layout the old form is still a child of this widget, so it is hidden until it is
    // deleted. Deletion waits for the event loop because a rebuild is often started by a click on
    // a button inside that very form.
    form_->hide();
    form_->deleteLater();
  }
  // For an account name this points to the same widget as form_, so it is cleared before the old
  // form goes and set again by buildNameForm().
  nameEntry_ = nullptr;
  form_ = field_ == "bank" ? buildBankForm() : field_ == "accountName" ? buildNameForm() : buildNumberForm();
  formHolder_->addWidget(form_);
  refresh();
}

// Changes existing widgets only, which makes it fit to call while the customer is typing.
// rebuild() ends with it so that a new form also takes on the busy state.
void CustomerTransferEntry::refresh() {
  title_->setText(transferTitle(field_));
  messageLabel_->setVisible(message_.has_value());
  messageLabel_->setText(message_.value_or(""));
  // Without a bank there is nothing the till could take.
  send_->setEnabled(!busy_ && !(field_ == "bank" && value_.isEmpty()));
  if (nameEntry_) nameEntry_->setEntryEnabled(!busy_);
  if (form_) {
    if (auto* keypad = form_->findChild<DisplayKeypad*>()) keypad->setKeysEnabled(!busy_);
    // The form is searched by object name, so these names must match the ones given in
    // buildBankForm(). A form without such buttons simply yields none.
    for (auto* button : form_->findChildren<QPushButton*>("customer-bank-card")) button->setEnabled(!busy_);
    if (auto* selector = form_->findChild<QPushButton*>("customer-bank-selector")) selector->setEnabled(!busy_);
  }
}

// Builds the selector with the current choice and, while listOpen_ is set, a scrolling card for
// each bank below it.
QWidget* CustomerTransferEntry::buildBankForm() {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  auto* selector = new QPushButton;
  selector->setObjectName("customer-bank-selector");
  selector->setMinimumHeight(64);
  selector->setFocusPolicy(Qt::NoFocus);
  setPosBoxLook(selector, posPanelLook(pos_colors::kWhite, 14));
  auto* row = new QHBoxLayout(selector);
  row->setContentsMargins(14, 6, 14, 6);
  if (!value_.isEmpty()) row->addWidget(new BankLogo(services_.assets, value_.toStdString()));
  auto* name = new QLabel(value_.isEmpty() ? "เลือกธนาคาร" : value_);
  name->setObjectName("customer_bank_selected");
  name->setFont(posFont(22, 700));
  setPosTextColor(name, value_.isEmpty() ? pos_colors::kFaint : pos_colors::kInk);
  row->addWidget(name, 1);
  auto* arrow = new MaterialIconView(listOpen_ ? MaterialIcon("arrow_drop_up") : MaterialIcon("arrow_drop_down"),
                                     pos_colors::color(pos_colors::kSignalRed), 32);
  arrow->setObjectName("customer_bank_arrow");
  row->addWidget(arrow);
  // The name and the arrow let taps through to the selector button they lie on.
  for (QWidget* child : {static_cast<QWidget*>(name), static_cast<QWidget*>(arrow)}) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  connect(selector, &QPushButton::clicked, this, [this] { toggleList(); });
  column->addWidget(selector);
  if (listOpen_) {
    auto* cards = new QWidget;
    auto* list = new QVBoxLayout(cards);
    list->setSpacing(6);
    for (const std::string& bank : banks()) {
      auto* card = new QPushButton;
      card->setObjectName("customer-bank-card");
      card->setProperty("bank", qs(bank));
      card->setMinimumHeight(56);
      card->setFocusPolicy(Qt::NoFocus);
      setPosBoxLook(card, posPanelLook(pos_colors::kWhite, 12));
      auto* line = new QHBoxLayout(card);
      line->setContentsMargins(12, 4, 12, 4);
      auto* logo = new BankLogo(services_.assets, bank);
      logo->setAttribute(Qt::WA_TransparentForMouseEvents);
      line->addWidget(logo);
      auto* label = new QLabel(qs(bank));
      label->setFont(posFont(19, 600));
      setPosTextColor(label, pos_colors::kInk);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      line->addWidget(label, 1);
      // The tick compares the full name, so a value that is not in the list ticks no card.
      if (qs(bank) == value_) {
        auto* check = new MaterialIconView(MaterialIcon("check"), pos_colors::color(pos_colors::kSignalRed), 26);
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(check);
      }
      // Each card's handler holds its own copy of the name, as the bank list is a temporary that
      // ends with the loop.
      const QString chosen = qs(bank);
      connect(card, &QPushButton::clicked, this, [this, chosen] { chooseBank(chosen); });
      list->addWidget(card);
    }
    list->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName("customer_bank_list");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    setPosScrollTransparent(scroll);
    scroll->setWidget(cards);
    column->addWidget(scroll, 1);
  } else {
    // Keeps the selector at the top while the list is closed.
    column->addStretch();
  }
  return form;
}

// Serves both the account number and the amount, which differ in the placeholder and in the last
// row of keys.
QWidget* CustomerTransferEntry::buildNumberForm() {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(entryText(qs(text("bank")), 18, 600, "transfer_entry_bank"));
  const bool amount = field_ == "amount";
  // The placeholder is only drawn: an empty amount reads "฿ 0" in the faint colour while value_
  // stays empty, whereas a typed 0 reads the same in ink.
  QString shown = amount ? "฿ " + (value_.isEmpty() ? QString("0") : value_) : value_.isEmpty() ? "เลขบัญชี" : value_;
  auto* box = new QLabel(shown);
  box->setObjectName("transfer_entry_value");
  box->setAlignment(Qt::AlignCenter);
  box->setMinimumHeight(64);
  setPosBoxLook(box, posPanelLook(pos_colors::kWhite, 14));
  box->setFont(posFont(32, 800));
  setPosTextColor(box, value_.isEmpty() ? pos_colors::kFaint : pos_colors::kInk);
  column->addWidget(box);
  DisplayKeypad::Rows rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
  // pressKey() recognises the delete and clear keys by these exact captions, so a caption changed
  // here must be changed there as well. Only the amount gets a decimal point.
  rows.push_back(amount ? std::vector<QString>{"ลบ", ".", "0", "ล้าง"} : std::vector<QString>{"ลบ", "0", "ล้าง"});
  auto* keypad = new DisplayKeypad(rows, [this](const QString& key) { pressKey(key); });
  keypad->setObjectName("transfer_entry_keypad");
  column->addWidget(keypad, 1);
  return form;
}

QWidget* CustomerTransferEntry::buildNameForm() {
  nameEntry_ = new AccountNameEntry(
      qs(text("cardName")), value_,
      [this](const QString& name) {
        value_ = name;
        message_.reset();
        refresh();
      },
      !busy_);
  return nameEntry_;
}

// Changes value_ by one key and rebuilds the form to show it. An earlier message is cleared even
// when the key itself is refused.
void CustomerTransferEntry::pressKey(const QString& key) {
  if (busy_) return;
  message_.reset();
  if (key == "ล้าง") {
    value_.clear();
  } else if (key == "ลบ") {
    if (!value_.isEmpty()) value_.chop(1);
  } else if (value_.size() < kMaxValue) {
    // A leading point becomes "0.". The shape allows nine digits before the point and two after:
    // "12.5" takes a 0 to become "12.50", but a further digit or a second point leaves the value
    // as it was.
    const QString next = key == "." && value_.isEmpty() ? QString("0.") : value_ + key;
    static const QRegularExpression amountShape("^\\d{0,9}(\\.\\d{0,2})?$");
    if (field_ != "amount" || amountShape.match(next).hasMatch()) value_ = next;
  }
  rebuild();
}

void CustomerTransferEntry::toggleList() {
  if (busy_) return;
  listOpen_ = !listOpen_;
  rebuild();
}

// Choosing also closes the list; the rebuilt selector then shows the bank with its logo.
void CustomerTransferEntry::chooseBank(const QString& bank) {
  if (busy_) return;
  value_ = bank;
  listOpen_ = false;
  rebuild();
}

// Each field has its own check. A value that fails one is kept, and the message tells the customer
// what to correct.
void CustomerTransferEntry::submit() {
  if (field_ == "amount" && !transferAmountSatang(value_.toStdString())) {
    message_ = "กรอกยอดมากกว่า 0 ทศนิยมไม่เกิน 2 ตำแหน่ง";
    refresh();
    return;
  }
  // The lower bound counts the trimmed name, so blanks around a single letter do not pass. size()
  // counts UTF-16 units, so a Thai vowel or tone mark counts as a character of its own.
  if (field_ == "accountName" && (value_.trimmed().size() < 2 || value_.size() > 120)) {
    message_ = "กรอกชื่อบัญชี 2–120 ตัวอักษร";
    refresh();
    return;
  }
  if (busy_) return;
  static const QRegularExpression accountShape("^\\d{6,20}$");
  if (field_ == "accountNo" && !accountShape.match(value_).hasMatch()) {
    message_ = "กรอกเลขบัญชี 6–20 หลัก";
    refresh();
    return;
  }
  if (field_ == "bank" && value_.isEmpty()) return;
  // Set before the write starts, so that further taps and a second submit() stop at their busy
  // checks while the reply is under way.
  busy_ = true;
  message_.reset();
  refresh();
  QString sent = value_.trimmed();
  if (field_ == "accountNo") sent.remove(QRegularExpression("\\D"));
  // Without a bridge nothing is written and the finished future leads to the same message as a
  // successful write.
  Future<void> written = services_.bridge
                             ? services_.bridge->submitTransferReply(field_, requestId_, sent.toStdString())
                             : Future<void>::done();
  // The reply may finish after this widget is gone. alive_ is destroyed with the widget, the weak
  // pointer then no longer locks, and the callbacks return before touching a member.
  std::weak_ptr<bool> alive = alive_;
  written
      .then([this, alive] {
        if (!alive.lock()) return;
        // busy_ stays set after a success, so the sent value can be neither changed nor sent twice
        // from this entry.
        message_ = "ส่งข้อมูลแล้ว — รอจอร้าน";
        refresh();
      })
      .onError([this, alive](std::exception_ptr) {
        if (!alive.lock()) return;
        // Unlocks the keys and the send button; value_ is still there, so the customer can send
        // again without retyping.
        busy_ = false;
        message_ = "ส่งไม่สำเร็จ ลองอีกครั้ง";
        refresh();
      });
}

}  // namespace tamberlo
