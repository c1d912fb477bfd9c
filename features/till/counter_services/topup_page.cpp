/*
 * Takes a top-up from three sources, the cashier's typing, the saved contacts and the customer's
 * reply on the second screen, and turns it into a cart service. All three end in the same fields
 * and network_, and their changes push a fresh snapshot to the customer display. The fee is worked
 * out from the amount whenever it is needed and not stored here. Replies are polled by the ticker
 * and on the bridge's signal, with checking_ letting one request run at a time. addToCart() checks
 * the input and hands it to addServiceToCart(), which closes the services.
 */
#include "features/till/counter_services/topup_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/counter_services/fee_box.hpp"
#include "features/till/counter_services/shop_service_cart.hpp"
#include "features/till/counter_services/shop_service_fields.hpp"
#include "features/till/counter_services/shop_services_actions.hpp"
#include "features/till/parts/till_notice.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// "100" for a whole amount, else its plain decimal form.
std::string topupAmountText(double amount) {
  if (amount == static_cast<double>(static_cast<int64_t>(amount))) return std::to_string(static_cast<int64_t>(amount));
  // std::to_string() gives six decimals: 20.5 comes as 20.500000 and is cut back to 20.5.
  std::string text = std::to_string(amount);
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text;
}

}  // namespace

TopupPage::TopupPage(ShopServicesContext& services, ShopServiceFees fees, QWidget* parent)
    : QWidget(parent),
      services_(services),
      fees_(std::move(fees)),
      phone_(new ServiceField("เบอร์ที่ต้องการเติม", {ServiceFieldRule::Kind::digits, 10}, "topup_phone")),
      amount_(new ServiceField("ยอดเติม (บาท)", {ServiceFieldRule::Kind::decimal}, "topup_amount")),
      feeBox_(new FeeBox(services.shared.shopSettingsProvider, "ยอดเติม", ShopServiceKind::topup)),
      ticker_(services.scheduler) {
  setObjectName("shop_services_topup");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(10);
  column->addWidget(serviceLabel("ลูกค้ากรอกได้บนจอ 2 · หรือร้านกรอกด้านล่าง", 13, 400, 0xFF526175));
  auto* pick = makePosButton(PosButtonKind::outlined, "เลือกจากสมุดผู้ติดต่อ");
  pick->setObjectName("topup_pick_contact");
  connect(pick, &QPushButton::clicked, this, [this] { pickContact(); });
  column->addWidget(pick);
  column->addWidget(serviceLabel("เครือข่าย", 13, 600));
  auto* chipRow = new QHBoxLayout;
  for (const char* network : kNetworks) {
    auto* chip = makePosButton(PosButtonKind::chip, network);
    chip->setObjectName(QString("topup_network_") + network);
    chip->setCheckable(true);
    connect(chip, &QPushButton::clicked, this, [this, network] { chooseNetwork(network); });
    chips_.push_back(chip);
    chipRow->addWidget(chip);
  }
  chipRow->addStretch();
  column->addLayout(chipRow);
  column->addWidget(phone_);
  column->addWidget(amount_);
  // Replaces the digits-only hint set by ServiceField; its validator still limits typing to ten
  // digits.
  phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  column->addWidget(serviceLabel("เรทตัวอย่าง: 1–99 = 3 บาท · 100 ขึ้นไป = 5 บาท", 12, 400, 0xFF526175));
  column->addWidget(feeBox_);
  auto* add = makePosButton(PosButtonKind::filled, "เพิ่มลงตะกร้า");
  add->setObjectName("topup_add_to_cart");
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { addToCart(); });
  column->addWidget(add);
  column->addStretch();
  connect(phone_->edit(), &QLineEdit::textChanged, this, [this] { syncCustomerDisplay(); });
  connect(amount_->edit(), &QLineEdit::textChanged, this, [this] { changed(); });
  refreshChips();
  changed();

  LocalCustomerDisplayBridge& bridge = services_.display.bridge();
  bindToLifetime(this, bridge.replySignals().listen([this] { pollReplies(); }));
  std::weak_ptr<bool> alive = alive_;
  // Pushed once more after construction, because ShopServicesPage::selectKind() sends its own
  // waiting text right after building this form and that would otherwise stay on the display.
  services_.scheduler.post([this, alive] {
    if (alive.lock()) syncCustomerDisplay();
  });
  ticker_.start([this] { pollReplies(); });
}

TopupPage::~TopupPage() { *alive_ = false; }

double TopupPage::amount() const { return parseServiceAmount(amount_->text()); }

void TopupPage::changed() {
  feeBox_->setMoney(amount(), fees_.topupFee(amount()));
  syncCustomerDisplay();
}

void TopupPage::chooseNetwork(const std::string& network) {
  network_ = network;
  refreshChips();
  syncCustomerDisplay();
}

void TopupPage::refreshChips() {
  // A click toggles a checkable chip by itself, so tapping the chosen one would clear it; setting
  // every chip from network_ puts that right. A network without a chip, as a contact may bring,
  // leaves none checked.
  for (QPushButton* chip : chips_) chip->setChecked(chip->text().toStdString() == network_);
}

void TopupPage::syncCustomerDisplay() {
  const ShopSettings& settings = services_.shared.shopSettingsProvider.value();
  const double value = amount();
  const ServiceFeeCharge charge =
      settings.serviceFees.charge(ShopServiceKind::topup, fees_.topupFee(value), settings.vatRate);
  std::vector<CustomerDisplayLine> lines;
  // With no amount both rows are left out; with 100 and a feeTotal of 5 the total below is 105.
  if (value > 0) {
    lines.push_back({.name = "ยอดเติม", .qty = 1, .listPrice = value});
    lines.push_back({.name = "ค่าบริการ", .qty = 1, .listPrice = charge.feeBeforeVat});
  }
  if (charge.feeVat > 0) lines.push_back({.name = "VAT ค่าบริการ", .qty = 1, .listPrice = charge.feeVat});
  const std::string phone = trimWhitespace(phone_->text());
  std::string message = "เติมเงินมือถือ";
  if (!phone.empty()) message += "\n" + network_ + " · เบอร์ " + phone;
  const double total = value + charge.feeTotal;
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::serviceTopup,
                                   .lines = std::move(lines),
                                   .totalHint = total,
                                   .promoTotal = total,
                                   .message = message,
                                   .shopName = settings.shopName};
  services_.display.bridge().pushLean(snapshot.withShopMoney(settings, total, charge.feeVat));
}

void TopupPage::pollReplies() {
  // The ticker and the signal can ask while a request is still out; a second one is dropped, and
  // the flag stays set until an answer or an error.
  if (checking_) return;
  checking_ = true;
  std::weak_ptr<bool> alive = alive_;
  auto clear = [this, alive] {
    if (alive.lock()) checking_ = false;
  };
  services_.display.bridge()
      .consumeTopupReply()
      .then([this, alive, clear](const std::optional<CustomerDisplayTopupReply>& reply) {
        // Cleared ahead of the check for a reply, so that an empty answer lets the next poll
        // through too.
        clear();
        if (!reply || !alive.lock()) return;
        // Set before the texts, whose change signals already push to the display and so carry the
        // new network.
        network_ = reply->network;
        refreshChips();
        phone_->setText(reply->phone);
        amount_->setText(topupAmountText(reply->amount));
        // setText() with an unchanged text sends no signal, so a reply that changes only the
        // network needs this push.
        syncCustomerDisplay();
        showTillNotice(this,
                       qs("ลูกค้ากรอกจากจอ 2 แล้ว · " + network_ + " · " + reply->phone + " · " +
                          serviceMoney(reply->amount) + " บาท"),
                       3000);
      })
      .onError([this, clear](std::exception_ptr error) {
        clear();
        services_.logger.debug("topup reply check failed: " + errorText(error));
      });
}

void TopupPage::pickContact() {
  std::weak_ptr<bool> alive = alive_;
  services_.hooks.openContactPicker(this, ShopServiceKind::topup)
      .then([this, alive](const std::optional<ServiceContact>& contact) {
        if (!contact || !alive.lock()) return;
        // The account number goes before the phone; with both empty the number already typed
        // stays.
        const std::string number = !contact->accountNo.empty() ? contact->accountNo : contact->phone;
        if (!number.empty()) phone_->setText(number);
        if (!contact->bankName.empty()) network_ = contact->bankName;
        refreshChips();
        syncCustomerDisplay();
        showTillNotice(this, qs("เลือก " + contact->title() + " แล้ว"));
      });
}

void TopupPage::addToCart() {
  const std::string phone = trimWhitespace(phone_->text());
  const double value = amount();
  // Counted after trimming: 8 characters are refused, 9 pass.
  if (qs(phone).size() < 9) {
    showTillNotice(this, "ใส่เบอร์ที่ต้องการเติม", 4000);
    return;
  }
  // Written as a negation so that a NaN is refused along with 0 and negative amounts.
  if (!(value > 0)) {
    showTillNotice(this, "ใส่ยอดเติม", 4000);
    return;
  }
  try {
    addServiceToCart(this, services_,
                     {.kind = ShopServiceKind::topup,
                      .phone = phone,
                      .mainText = "เติมเงิน " + network_ + " " + phone,
                      .amount = value,
                      .fee = fees_.topupFee(value),
                      .accountNo = phone,
                      .bankName = network_});
  } catch (const std::exception& error) {
    // addServiceToCart() has left the services before it rethrows a failed build, so the failure
    // is logged and not shown on this form.
    services_.logger.debug(std::string("topup add failed: ") + error.what());
  }
}

}  // namespace tamberlo
