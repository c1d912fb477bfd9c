/*
 * Collects a bill payment and hands it to the cart. Edits flow from the fields to two outputs: the
 * fee box, which shows the sum to collect, and the customer display, which mirrors bill, company
 * and amount. The contact picker fills the same fields, and addToCart reads them afresh, checks
 * them and passes one request on. Work that finishes later holds a weak pointer to alive_ and does
 * nothing once the page is gone.
 */
#include "features/till/counter_services/bill_page.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "domain/models/common/record_text.hpp"
#include "features/till/counter_services/fee_box.hpp"
#include "features/till/counter_services/shop_service_cart.hpp"
#include "features/till/counter_services/shop_service_fields.hpp"
#include "features/till/counter_services/shop_services_actions.hpp"
#include "features/till/counter_services/shop_services_display.hpp"
#include "features/till/parts/till_notice.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

// The fees are kept as the page's own value, so the fee amount stays as given here, while the fee
// box listens to the settings for its VAT.
BillPage::BillPage(ShopServicesContext& services, ShopServiceFees fees, QWidget* parent)
    : QWidget(parent),
      services_(services),
      fees_(std::move(fees)),
      billRef_(new ServiceField("เลขบิลที่ได้จากบาร์โค้ด", {}, "bill_ref")),
      company_(new ServiceField("ชื่อบริษัทที่จ่าย", {}, "bill_company")),
      customer_(new ServiceField("ชื่อลูกค้า", {}, "bill_customer")),
      phone_(new ServiceField("เบอร์ติดต่อ / เบอร์ในบิล", {ServiceFieldRule::Kind::digits, 10}, "bill_phone")),
      amount_(new ServiceField("ยอดบิล (บาท)", {ServiceFieldRule::Kind::decimal}, "bill_amount")),
      feeBox_(new FeeBox(services.shared.shopSettingsProvider, "ยอดบิล", ShopServiceKind::billPay)) {
  setObjectName("shop_services_bill");
  // The fields were created without a parent; adding them to this layout makes them children of
  // the page, which then deletes them.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(10);
  column->addWidget(serviceLabel("สแกน/พิมพ์เลขบิลจากบาร์โค้ด · กรอกบริษัทและชื่อลูกค้า", 13, 400, 0xFF526175));
  auto* pick = makePosButton(PosButtonKind::outlined, "เลือกจากสมุดผู้ติดต่อ");
  pick->setObjectName("bill_pick_contact");
  connect(pick, &QPushButton::clicked, this, [this] { pickContact(); });
  column->addWidget(pick);
  column->addWidget(billRef_);
  column->addWidget(serviceLabel("สแกนด้วยเครื่องอ่าน หรือพิมพ์เอง", 12, 400, 0xFF526175));
  column->addWidget(company_);
  column->addWidget(customer_);
  column->addWidget(phone_);
  phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  column->addWidget(amount_);
  column->addWidget(serviceLabel(qs("ค่าบริการต่อบิล " + serviceMoney(fees_.billPayFee) + " (ตั้งค่าได้ที่ร้าน)"), 13, 500));
  column->addWidget(feeBox_);
  auto* add = makePosButton(PosButtonKind::filled, "เพิ่มลงตะกร้า");
  add->setObjectName("bill_add_to_cart");
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { addToCart(); });
  column->addWidget(add);
  column->addStretch();
  // "Next" moves down the form, as a keyboard-wedge scanner ends with Enter.
  const std::vector<ServiceField*> order{billRef_, company_, customer_, phone_};
  // Three links result: reference to company, company to customer, customer to phone. Enter in the
  // phone field moves nowhere.
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    QLineEdit* next = order[i + 1]->edit();
    connect(order[i]->edit(), &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
  }
  // The customer name is left out because the display text does not use it.
  for (ServiceField* field : {billRef_, company_, phone_}) {
    connect(field->edit(), &QLineEdit::textChanged, this, [this] { syncCustomerDisplay(); });
  }
  // The amount goes through changed() since it alters the fee box as well as the display.
  connect(amount_->edit(), &QLineEdit::textChanged, this, [this] { changed(); });
  // Shows the fee with a zero amount before anything is typed.
  feeBox_->setMoney(0, fees_.billPayFee);
  std::weak_ptr<bool> alive = alive_;
  // The page may be destroyed before the posted task runs, hence the guard.
  services_.scheduler.post([this, alive] {
    if (alive.lock()) syncCustomerDisplay();
  });
}

BillPage::~BillPage() { *alive_ = false; }

// Empty or unreadable text counts as 0, which addToCart then refuses.
double BillPage::amount() const { return parseServiceAmount(amount_->text()); }

void BillPage::changed() {
  feeBox_->setMoney(amount(), fees_.billPayFee);
  syncCustomerDisplay();
}

// The detail line uses whatever is filled: company "A" with reference "123" gives "A · 123",
// either one alone stands by itself, and with neither the prompt appears.
void BillPage::syncCustomerDisplay() {
  const std::string company = trimWhitespace(company_->text());
  const std::string ref = trimWhitespace(billRef_->text());
  std::string detail;
  if (company.empty()) {
    detail = ref.empty() ? "กรอกเลขบิล / บริษัท / ยอด" : "เลขบิล " + ref;
  } else {
    detail = ref.empty() ? company : company + " · " + ref;
  }
  pushServiceCustomerDisplay(services_.display, detail, "ชำระบิล",
                             {.amount = amount(),
                              .amountLabel = "ยอดบิล",
                              .fee = fees_.billPayFee,
                              .kind = ShopServiceKind::billPay,
                              .showBreakdown = true});
}

// Only the contact's non-empty values overwrite fields, so text already typed survives where the
// contact has none. The amount is never touched.
void BillPage::pickContact() {
  std::weak_ptr<bool> alive = alive_;
  services_.hooks.openContactPicker(this, ShopServiceKind::billPay)
      .then([this, alive](const std::optional<ServiceContact>& contact) {
        // An empty result means no contact was chosen; both tests must pass before any field is
        // used.
        if (!contact || !alive.lock()) return;
        if (!contact->billRef.empty()) billRef_->setText(contact->billRef);
        if (!contact->accountName.empty()) company_->setText(contact->accountName);
        if (!contact->customerName.empty()) customer_->setText(contact->customerName);
        if (!contact->phone.empty()) phone_->setText(contact->phone);
        // Needed even though setText can trigger a sync, because a contact whose values equal the
        // current text sends no change signal.
        syncCustomerDisplay();
        showTillNotice(this, qs("เลือก " + contact->title() + " แล้ว"));
      });
}

// Refuses with the first failing check in form order, so one notice shows at a time.
void BillPage::addToCart() {
  const std::string ref = trimWhitespace(billRef_->text());
  const std::string company = trimWhitespace(company_->text());
  const std::string customer = trimWhitespace(customer_->text());
  const std::string phone = trimWhitespace(phone_->text());
  const double value = amount();
  // The phone needs at least 9 characters. Writing the last test as !(value > 0) also refuses a
  // value that is not a number, which "value <= 0" would let through.
  const char* refusal = ref.empty()            ? "ใส่เลขบิลจากบาร์โค้ด"
                        : company.empty()      ? "ใส่ชื่อบริษัทที่จ่าย"
                        : customer.empty()     ? "ใส่ชื่อลูกค้า"
                        : qs(phone).size() < 9 ? "ใส่เบอร์ติดต่อ"
                        : !(value > 0)         ? "ใส่ยอดบิล"
                                               : nullptr;
  if (refusal) {
    showTillNotice(this, refusal, 4000);
    return;
  }
  try {
    addServiceToCart(this, services_,
                     {.kind = ShopServiceKind::billPay,
                      .customerName = customer,
                      .phone = phone,
                      .mainText = "ชำระบิล " + company + " " + ref,
                      .amount = value,
                      .fee = fees_.billPayFee,
                      .accountName = company,
                      .billRef = ref});
  } catch (const std::exception& error) {
    services_.logger.debug(std::string("bill add failed: ") + error.what());
  }
}

}  // namespace tamberlo
