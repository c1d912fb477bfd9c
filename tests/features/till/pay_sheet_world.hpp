/*
 * Gives tests a working pay sheet and the means to drive it like a cashier, over a fake card
 * terminal and in-memory stores. A test fills the cart, switches the terminal on if it needs one,
 * calls open() and then clicks, types or selects. Time stands still between those calls: the
 * world, the card terminals and the widgets each have a loop, and step() moves them together.
 * Results are read back from the sale queue, the spoken texts and the recorded card prints.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <deque>
#include <memory>
#include <string>

#include "app/till_screen_sources.hpp"
#include "features/customer_display/member_join_qr_dialog.hpp"
#include "features/till/members/member_picker.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "features/till/pay/pay_sheet_opener.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "services/settings/device_merchant_qr_store.hpp"
#include "services/settings/device_payment_qr_store.hpp"
#include "tests/features/till/till_sale_world.hpp"
#include "tests/support/card_terminal_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo::testing {

// The pay sheet opened over a blank till page on a cart of one product,
// for a shop whose settings are its own, with card terminals played by the
// fake card-terminal function.
class PaySheetWorld : public TillSaleWorld {
 public:
  explicit PaySheetWorld(QSize size = {1280, 720}) : harness(size) {
    testApplication();
    ShopSettings settings = hub.shopSettingsProvider.value();
    settings.storeId = kShop;
    settings.shopName = "ร้านป้าแดง";
    settings.promptPayId = "0897654321";
    settings.promptPayName = "ป้าแดง";
    // This only offers the channel in the shop's settings; the terminal itself is switched on and
    // signed in by enableBeam().
    for (auto& channel : settings.paymentChannels) {
      if (channel.id == "edc_beam_bolt") channel.enabled = true;
    }
    hub.shopSettingsProvider.set(settings);
    // The till reads pending Bolt+ attempts from the sheet's terminal, as in the program.
    TillSaleServices services = sales.access(world.a.scope);
    // The callback reaches into this world's card member, so it may be called only while the world
    // lives.
    services.pendingBoltAttempt = [this](std::string storeId) { return card.beamApi.pending(std::move(storeId)); };
    hub.useSaleServices(std::move(services));
    root = harness.mount(new QWidget);
  }
  // The body runs before the members are destroyed, so the sheet goes while the key filter, stores
  // and terminals it was given still exist. The pointer is null when the sheet has already been
  // deleted, and then there is nothing to do.
  ~PaySheetWorld() {
    if (sheet) delete sheet.data();
  }

  // A cart of one line at `price`, priced for payment.
  void cartOf(double price) {
    // The barcode given to the product must be the one scanned on the next line, or the cart would
    // not get this product.
    stock({productOf("p_bill", price, {"8850099"})});
    cart().scanOrAdd("8850099");
    cart().prepareForPayment();
    cart().setPaymentOpen(true);
  }
  // Opens the sheet with this world's services and keeps the future that tells when it closes.
  // Selecting a channel, and typing while no widget has the focus, use the sheet pointer set here,
  // so those calls come after this one.
  void open() {
    closed = openPaySheet(root, PaySheetServices{.shared = hub,
                                                 .cart = hub.tillCartProvider(),
                                                 .customerDisplay = hub.customerDisplayBridgeProvider(),
                                                 .sound = hub.posSoundServiceProvider(),
                                                 .speech = hub.thaiSpeechProvider(),
                                                 .isShopOwner = hub.isShopOwnerProvider(),
                                                 .logger = hub.logger(),
                                                 .scheduler = world.loop,
                                                 .paymentQrs = paymentQrs,
                                                 .merchantQrs = merchantQrs,
                                                 .edcCharges = card.service,
                                                 .edcTerminals = card.registry,
                                                 .beamBolt = card.beamApi,
                                                 .keys = keys,
                                                 .openPaymentSettings = openPaymentSettings,
                                                 .memberPicker = memberPicker,
                                                 .memberJoinUrl = joinUrl,
                                                 .memberJoinQr = showMemberJoinQrDialog,
                                                 .printMemberCard = [this](const Member& member, const ShopSettings&) {
                                                   printedCards.push_back(member);
                                                   // Each print gets its own promise, pushed together
                                                   // with its card, so the two lists match by index and
                                                   // a test can answer the prints in whatever order it
                                                   // likes.
                                                   cardPrints.emplace_back();
                                                   return cardPrints.back().future();
                                                 }});
    // The top page's content may hold the sheet as a direct child or be the sheet itself, so both
    // are tried.
    sheet = harness.navigator().top()->content()->findChild<PaySheet*>(QString(), Qt::FindDirectChildrenOnly);
    if (!sheet) sheet = qobject_cast<PaySheet*>(harness.navigator().top()->content());
    // Runs what opening has made due, without letting time pass.
    step(std::chrono::milliseconds(0));
  }
  // The card terminals: Beam Bolt+ switched on for the shop, signed in.
  void enableBeam() {
    // Each stage is settled before the next begins: the cloud app is ready before the sign-in, and
    // the saved settings have landed before the test goes on.
    card.settle(card.cloudApp.initialize({}));
    card.signIn();
    EdcSettingsMap map = EdcSettingsStore::defaults();
    // The other providers keep their defaults, so only this terminal is enabled.
    map[EdcProvider::beamBolt] = map[EdcProvider::beamBolt].copyWith({.enabled = true});
    card.settle(card.settings.saveAll(map, kShop));
  }

  // Moves every loop of the world by `d` in small steps.
  void step(std::chrono::milliseconds d) {
    // Small slices keep the three loops close together. One advance by the whole of `d` would run
    // the first loop to the end before the others had moved, and answers passed between them would
    // come late.
    const auto slice = std::chrono::milliseconds(10);
    auto spent = std::chrono::milliseconds(0);
    // The check stands at the end so that step(0) still makes one pass and runs work that is
    // already due. A step of 25 ms makes passes of 10, 10 and 5.
    do {
      const auto now = std::min(slice, d - spent);
      world.loop.advance(now);
      card.scheduler.advance(now);
      harness.advance(now);
      spent += now;
    } while (spent < d);
  }
  // Tests the condition before each step, so a condition already true moves no time. At the limit
  // it returns without an error, and the caller has to check the outcome itself. The default 5
  // seconds are at most 500 steps of loop time, not waiting.
  void stepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    for (auto spent = std::chrono::milliseconds(0); spent < limit && !done(); spent += std::chrono::milliseconds(10)) {
      step(std::chrono::milliseconds(10));
    }
  }

  template <class W = QAbstractButton>
  W* find(const char* name) {
    // Searches the window at every depth by object name, and gives null when nothing of type W has
    // that name.
    return harness.window().findChild<W*>(name);
  }
  void click(const char* name) {
    QWidget* widget = find<QWidget>(name);
    if (!widget) throw std::logic_error(std::string("no widget ") + name);
    harness.click(widget);
    step(std::chrono::milliseconds(0));
  }
  // A key typed at the focused widget of the window.
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    // The target is chosen once, so the release goes to the same widget as the press even if the
    // press moved the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : sheet.data();
    QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
    QApplication::sendEvent(target, &release);
    step(std::chrono::milliseconds(0));
  }
  void keypadDigits(const std::string& digits) {
    for (char c : digits) {
      if (c == '.') {
        key(Qt::Key_Period, Qt::KeypadModifier, ".");
      } else {
        // Qt's digit keys are consecutive, so '7' - '0' = 7 leads from Key_0 to Key_7. The
        // modifier is what sets these keys apart from the main row, and the string may hold only
        // digits and points.
        key(static_cast<Qt::Key>(Qt::Key_0 + (c - '0')), Qt::KeypadModifier, QString(QChar(c)));
      }
    }
  }
  void mainDigits(const std::string& digits) {
    // Only digits are mapped here; a point would become some other key.
    for (char c : digits) key(static_cast<Qt::Key>(Qt::Key_0 + (c - '0')), Qt::NoModifier, QString(QChar(c)));
  }
  std::vector<Sale> stored() {
    std::vector<Sale> sales;
    for (const auto& row : queued()) sales.push_back(*row);
    return sales;
  }
  std::vector<std::string> spoken() { return speech.spoken(); }
  // Selects an offered channel as its tile or the phone's list would.
  void select(const std::string& id) {
    // An id that the sheet does not offer selects nothing and raises no error.
    for (const auto& channel : sheet->enabledChannels()) {
      if (channel.id == id) sheet->selectChannel(channel);
    }
    step(std::chrono::milliseconds(0));
  }
  // A member of the shop, held by the member store.
  Member memberOf(const std::string& id, const std::string& name, const std::string& phone, double credit = 0) {
    Member member;
    member.id = id;
    member.storeId = kShop;
    member.name = name;
    member.phone = phone;
    member.points = 120;
    member.creditBalance = credit;
    hold(member);
    return member;
  }

  MemoryPreferences cardPrefs;
  // Built from the preferences declared just above, so that order must stay; the two QR stores
  // below depend on their order in the same way.
  CardTerminalWorld card{cardPrefs};
  DevicePaymentQrStore paymentQrs{world.a.preferences, world.a.fence, world.a.logger};
  DeviceMerchantQrStore merchantQrs{world.a.preferences, world.a.fence, paymentQrs};
  WidgetHarness harness;
  TillKeyFilter keys;
  QWidget* root = nullptr;
  QPointer<PaySheet> sheet;
  // Already done before the first open(), so waiting on it then does not hang.
  Future<void> closed = Future<void>::done();
  // The real picker, listening to the customer display.
  // What the sheet's settings links open; none opens nothing.
  std::function<Future<void>(QWidget*)> openPaymentSettings;
  std::function<Future<std::optional<Member>>(QWidget*)> memberPicker = [this](QWidget* context) {
    return openMemberPicker(context, memberPickerSources(hub, world.loop), {.listenCustomerDisplay = true});
  };
  // The shop's sign-up link; a shop kept on this device only throws.
  std::function<std::string(std::string)> joinUrl = [](std::string storeId) {
    return "https://office.tamberlo.app/m/" + storeId;
  };
  // Card prints answer when the test says so.
  std::vector<Member> printedCards;
  std::deque<Promise<void>> cardPrints;
};

}  // namespace tamberlo::testing
