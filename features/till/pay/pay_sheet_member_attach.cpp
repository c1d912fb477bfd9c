/*
 * Carries out the steps around the bill's member: picking, removing, the sign-up QR and the card
 * print. They work on the sheet state shared with the other flows and reach the page through the
 * host interface. The two dialog flows push their view to the customer display, turn keysAttached
 * off, wait, and turn it on again if the alive flag says the page is still there. A dialog's
 * failure is rethrown after that, while a print's failure ends up as the sheet's message.
 */
#include "features/till/pay/pay_sheet_member_attach.hpp"

#include <exception>
#include <string_view>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/pay/pay_sheet_display.hpp"
#include "features/till/pay/pay_sheet_host.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "features/till/pay/pay_sheet_state.hpp"
#include "services/payments/promptpay_qr.hpp"

namespace tamberlo {
namespace {

constexpr int kJoinQrSize = 600;
// Must match, trailing space included, the start of the note PaySheetKeys writes after a member
// scan; clearMember knows the note by it.
constexpr std::string_view kMemberScanNote = "เลือกสมาชิก ";

}  // namespace

Future<void> PaySheetMemberAttach::pickMember() {
  sheet_.tap();
  const ShopSettings settings = services_.shared.shopSettingsProvider.value();
  services_.customerDisplay.pushLean(pay_display::memberPhone(services_.cart.state(), sheet_.billTotal(),
                                                              services_.shared.membersProvider.value(), settings));
  // Off for as long as the picker is open; each path below turns it on again while the page lives.
  state_.keysAttached = false;
  // This copy can be read after the wait even if the page and its state have gone.
  auto alive = state_.alive;
  std::optional<Member> member;
  std::exception_ptr failure;
  try {
    auto picked =
        services_.memberPicker ? services_.memberPicker(sheet_.widget()) : Future<std::optional<Member>>::value({});
    member = co_await picked;
  } catch (...) {
    failure = std::current_exception();
  }
  if (*alive) state_.keysAttached = true;
  // Comes after the keys are restored, so a failing picker cannot leave them detached. The cart
  // keeps its former member.
  if (failure) std::rethrow_exception(failure);
  // An empty result means nobody was picked, and the cart's member is left alone.
  if (member && *alive) {
    services_.cart.setMember(
        {.id = member->id, .name = member->name, .phone = member->phone, .points = member->points});
    services_.sound.play(PosSoundEvent::memberPick);
  }
  // Also when the page has gone: the display must not keep asking.
  pay_display::showBill(services_);
}

void PaySheetMemberAttach::clearMember() {
  sheet_.tap();
  // A member scan's note names the member: it goes with them. Cleared first,
  // as the cart's change redraws the page.
  if (state_.message && state_.message->starts_with(kMemberScanNote)) state_.message.reset();
  services_.cart.setMember({});
  sheet_.restorePayCustomerDisplay();
}

Future<void> PaySheetMemberAttach::showMemberJoinQr() {
  const auto session = services_.shared.sessionProvider.value();
  // Without a session there is no store to link to, and without the link builder no link; the
  // display is not touched.
  if (!session || !services_.memberJoinUrl) co_return;
  // Changed as a local copy, so the session's id and name reach the pushed view without altering
  // the shop's settings.
  ShopSettings settings = services_.shared.shopSettingsProvider.value();
  settings.storeId = session->storeId;
  settings.shopName = resolveCustomerDisplayShopName(session->storeName, settings.shopName);
  // A shop kept on this device only has no link: nothing is shown yet.
  const std::string link = services_.memberJoinUrl(session->storeId);
  const Bytes png = PromptPayQr::toPng(link, kJoinQrSize);
  services_.customerDisplay.pushLean(pay_display::memberJoin(
      services_.cart.state(), sheet_.billTotal(), services_.shared.membersProvider.value(), settings, link, png));
  state_.keysAttached = false;
  auto alive = state_.alive;
  std::exception_ptr failure;
  try {
    // A missing dialog counts as closed at once, so the steps after the wait still run.
    auto closed = services_.memberJoinQr ? services_.memberJoinQr(sheet_.widget(), link) : Future<void>::done();
    co_await closed;
  } catch (...) {
    failure = std::current_exception();
  }
  // The flag guards both the state and the host, as neither may be used once the page has gone.
  if (*alive) {
    state_.keysAttached = true;
    sheet_.restorePayCustomerDisplay();
  }
  if (failure) std::rethrow_exception(failure);
}

Future<void> PaySheetMemberAttach::printSelectedMemberCard() {
  const Member* found = pay_split::cartMember(sheet_.splitContext());
  // Refuses while another print, a payment step or a finished sale is in the way, so prints from
  // here do not overlap.
  if (state_.printingCard || state_.busy || state_.done || !found || !services_.printMemberCard) co_return;
  const Member member = found->withBarcode();
  const auto& session = services_.shared.sessionProvider.value();
  ShopSettings settings = services_.shared.shopSettingsProvider.value();
  settings.shopName =
      resolveCustomerDisplayShopName(session ? std::optional(session->storeName) : std::nullopt, settings.shopName);
  // Set before the redraw, so that the page is drawn with the print under way.
  state_.printingCard = true;
  sheet_.changed();
  auto alive = state_.alive;
  std::optional<std::string> failure;
  try {
    auto printed = services_.printMemberCard(member, settings);
    co_await printed;
  } catch (const StateError& error) {
    failure = error.what();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!*alive) co_return;
  state_.message = failure ? "พิมพ์บัตรไม่สำเร็จ: " + *failure : "ส่งบัตรสมาชิกไปยังเครื่องพิมพ์สลิปแล้ว";
  // Cleared for both outcomes and before the redraw, which then shows the message and allows the
  // next print.
  state_.printingCard = false;
  sheet_.changed();
}

}  // namespace tamberlo
