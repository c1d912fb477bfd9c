#include "features/till/pay/pay_sheet_member_attach.hpp"

#include <exception>
#include <string_view>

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
constexpr std::string_view kMemberScanNote = "เลือกสมาชิก ";

}  // namespace

Future<void> PaySheetMemberAttach::pickMember() {
  sheet_.tap();
  TillProviders& hub = sheet_.services_.hub;
  const ShopSettings settings = hub.shopSettingsProvider.value();
  hub.customerDisplayBridgeProvider().pushLean(pay_display::memberPhone(
      hub.tillCartProvider().state(), sheet_.billTotal(), hub.membersProvider.value(), settings));
  sheet_.keysAttached_ = false;
  auto alive = sheet_.alive_;
  std::optional<Member> member;
  std::exception_ptr failure;
  try {
    auto picked = sheet_.services_.memberPicker ? sheet_.services_.memberPicker(&sheet_)
                                                : Future<std::optional<Member>>::value({});
    member = co_await picked;
  } catch (...) {
    failure = std::current_exception();
  }
  if (*alive) sheet_.keysAttached_ = true;
  if (failure) std::rethrow_exception(failure);
  if (member && *alive) {
    hub.tillCartProvider().setMember(
        {.id = member->id, .name = member->name, .phone = member->phone, .points = member->points});
    hub.posSoundServiceProvider().play(PosSoundEvent::memberPick);
  }
  // Also when the page has gone: the display must not keep asking.
  PaySheet::showBillOnCustomerDisplay(hub);
}

void PaySheetMemberAttach::clearMember() {
  sheet_.tap();
  // A member scan's note names the member: it goes with them. Cleared first,
  // as the cart's change redraws the page.
  if (sheet_.message_ && sheet_.message_->starts_with(kMemberScanNote)) sheet_.message_.reset();
  sheet_.services_.hub.tillCartProvider().setMember({});
  sheet_.restorePayCustomerDisplay();
}

Future<void> PaySheetMemberAttach::showMemberJoinQr() {
  TillProviders& hub = sheet_.services_.hub;
  const auto session = hub.sessionProvider.value();
  if (!session || !sheet_.services_.memberJoinUrl) co_return;
  ShopSettings settings = hub.shopSettingsProvider.value();
  settings.storeId = session->storeId;
  settings.shopName = resolveCustomerDisplayShopName(session->storeName, settings.shopName);
  // A shop kept on this device only has no link: nothing is shown yet.
  const std::string link = sheet_.services_.memberJoinUrl(session->storeId);
  const Bytes png = PromptPayQr::toPng(link, kJoinQrSize);
  hub.customerDisplayBridgeProvider().pushLean(pay_display::memberJoin(
      hub.tillCartProvider().state(), sheet_.billTotal(), hub.membersProvider.value(), settings, link, png));
  sheet_.keysAttached_ = false;
  auto alive = sheet_.alive_;
  std::exception_ptr failure;
  try {
    auto closed = sheet_.services_.memberJoinQr ? sheet_.services_.memberJoinQr(&sheet_, link) : Future<void>::done();
    co_await closed;
  } catch (...) {
    failure = std::current_exception();
  }
  if (*alive) {
    sheet_.keysAttached_ = true;
    sheet_.restorePayCustomerDisplay();
  }
  if (failure) std::rethrow_exception(failure);
}

Future<void> PaySheetMemberAttach::printSelectedMemberCard() {
  const Member* found = pay_split::cartMember(sheet_.splitContext());
  if (sheet_.printingCard_ || sheet_.busy_ || sheet_.done_ || !found || !sheet_.services_.printMemberCard) co_return;
  const Member member = found->withBarcode();
  const auto& session = sheet_.services_.hub.sessionProvider.value();
  ShopSettings settings = sheet_.services_.hub.shopSettingsProvider.value();
  settings.shopName =
      resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, settings.shopName);
  sheet_.printingCard_ = true;
  sheet_.changed();
  auto alive = sheet_.alive_;
  std::optional<std::string> failure;
  try {
    auto printed = sheet_.services_.printMemberCard(member, settings);
    co_await printed;
  } catch (const StateError& error) {
    failure = error.what();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!*alive) co_return;
  sheet_.message_ = failure ? "พิมพ์บัตรไม่สำเร็จ: " + *failure : "ส่งบัตรสมาชิกไปยังเครื่องพิมพ์สลิปแล้ว";
  sheet_.printingCard_ = false;
  sheet_.changed();
}

}  // namespace tamberlo
