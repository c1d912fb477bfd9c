// The bill's member: picking, removing, the sign-up QR and the card print.
#include <exception>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "features/till/pay/pay_sheet_display.hpp"
#include "services/payments/promptpay_qr.hpp"

namespace tamberlo {
namespace {

constexpr int kJoinQrSize = 600;

}  // namespace

Future<void> PaySheet::pickMember() {
  tap();
  // Kept as a reference of its own because the last step runs even when the sheet has gone.
  TillProviders& hub = services_.hub;
  const ShopSettings settings = hub.shopSettingsProvider.value();
  // Pushed before the picker opens, so the customer has the phone-entry screen during the wait.
  hub.customerDisplayBridgeProvider().pushLean(
      pay_display::memberPhone(hub.tillCartProvider().state(), billTotal(), hub.membersProvider.value(), settings));
  keysAttached_ = false;
  auto alive = alive_;
  std::optional<Member> member;
  std::exception_ptr failure;
  try {
    // Without a picker the result is a ready "no member", which passes through the same steps and
    // brings the bill back.
    auto picked = services_.memberPicker ? services_.memberPicker(this) : Future<std::optional<Member>>::value({});
    member = co_await picked;
  } catch (...) {
    // Held back so that the keys are attached again before the error goes on to the caller.
    failure = std::current_exception();
  }
  if (*alive) keysAttached_ = true;
  if (failure) std::rethrow_exception(failure);
  // A member picked after the sheet has closed is not put on the cart.
  if (member && *alive) {
    hub.tillCartProvider().setMember(
        {.id = member->id, .name = member->name, .phone = member->phone, .points = member->points});
    hub.posSoundServiceProvider().play(PosSoundEvent::memberPick);
  }
  // Also when the page has gone: the display must not keep asking.
  showBillOnCustomerDisplay(hub);
}

void PaySheet::clearMember() {
  tap();
  // An empty member takes the current one off the cart.
  services_.hub.tillCartProvider().setMember({});
  restorePayCustomerDisplay();
}

Future<void> PaySheet::showMemberJoinQr() {
  TillProviders& hub = services_.hub;
  const auto session = hub.sessionProvider.value();
  if (!session || !services_.memberJoinUrl) co_return;
  // A copy: the session's store id and the resolved name go on the display only, and the shop's
  // own settings stay unchanged.
  ShopSettings settings = hub.shopSettingsProvider.value();
  settings.storeId = session->storeId;
  settings.shopName = resolveCustomerDisplayShopName(session->storeName, settings.shopName);
  // A shop kept on this device only has no link: nothing is shown yet.
  const std::string link = services_.memberJoinUrl(session->storeId);
  const Bytes png = PromptPayQr::toPng(link, kJoinQrSize);
  hub.customerDisplayBridgeProvider().pushLean(pay_display::memberJoin(
      hub.tillCartProvider().state(), billTotal(), hub.membersProvider.value(), settings, link, png));
  keysAttached_ = false;
  auto alive = alive_;
  std::exception_ptr failure;
  try {
    // With no dialog to wait for, the future is already done and the bill view replaces the
    // sign-up view at once.
    auto closed = services_.memberJoinQr ? services_.memberJoinQr(this, link) : Future<void>::done();
    co_await closed;
  } catch (...) {
    failure = std::current_exception();
  }
  // Both steps touch the sheet, so they are skipped once it has gone. They come before the
  // rethrow, so a failed dialog also gives back the keys and the bill view.
  if (*alive) {
    keysAttached_ = true;
    restorePayCustomerDisplay();
  }
  if (failure) std::rethrow_exception(failure);
}

Future<void> PaySheet::printSelectedMemberCard() {
  const Member* found = pay_split::cartMember(splitContext());
  // printingCard_ makes a second tap during a print do nothing; a bill without a listed member has
  // no card to print.
  if (printingCard_ || busy_ || done_ || !found || !services_.printMemberCard) co_return;
  // Made before the wait, so that the print does not depend on the found pointer staying valid.
  const Member member = found->withBarcode();
  const auto& session = services_.hub.sessionProvider.value();
  ShopSettings settings = services_.hub.shopSettingsProvider.value();
  settings.shopName =
      resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, settings.shopName);
  printingCard_ = true;
  changed();
  auto alive = alive_;
  std::optional<std::string> failure;
  try {
    auto printed = services_.printMemberCard(member, settings);
    co_await printed;
  } catch (const StateError& error) {
    failure = error.what();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // Everything below writes to the sheet, which may have closed during the print.
  if (!*alive) co_return;
  message_ = failure ? "พิมพ์บัตรไม่สำเร็จ: " + *failure : "ส่งบัตรสมาชิกไปยังเครื่องพิมพ์สลิปแล้ว";
  // Reached after success and failure alike, since both catches fall through; a flag left set
  // would block further prints.
  printingCard_ = false;
  changed();
}

}  // namespace tamberlo
