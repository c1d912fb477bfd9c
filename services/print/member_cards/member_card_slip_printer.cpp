/*
 * Prints one member's card as a picture on the slip printer. The entry point checks the device and
 * the phone, then a coroutine gets the link, builds the bytes and sends them, each step under its
 * own time limit and each begun only after the one before has succeeded. The bytes can also be
 * built alone, with a link source of the caller's choosing.
 */
#include "services/print/member_cards/member_card_slip_printer.hpp"

#include "core/shell_errors.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "services/print/escpos/esc_pos_ticket.hpp"
#include "services/print/time_limit.hpp"

namespace tamberlo {
namespace {

constexpr const char* kPhoneCodeMissing = "กรุณาแก้ไขเบอร์โทรสมาชิกให้ถูกต้องก่อนพิมพ์บัตร";

}  // namespace

Future<void> MemberCardSlipPrinter::print(const Member& member, const ShopSettings& settings) {
  const PrinterDeviceConfig& device = settings.slipPrinter.device;
  if (!device.enabled) {
    return Future<void>::failed(StateError("กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ"));
  }
  if (device.linkType == PrinterLinkType::bluetooth) {
    return Future<void>::failed(StateError("พิมพ์บัตรสมาชิกผ่าน USB หรือ LAN เท่านั้น"));
  }
  // Checked before the job starts, so that no link is asked for when the card could not be drawn.
  if (MemberBarcode::phoneCode(member.phone).empty()) return Future<void>::failed(StateError(kPhoneCodeMissing));
  // The coroutine takes copies, so the caller's member and settings need not outlive this call;
  // the printer object itself must, until the job ends.
  return run(member, settings);
}

Future<void> MemberCardSlipPrinter::run(Member member, ShopSettings settings) {
  const Future<std::string> access =
      withTimeLimit(scheduler_, prepare_(member), kAccessLimit, "สร้าง QR บัตรสมาชิกไม่สำเร็จ กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่");
  const std::string link = co_await access;
  // Hands back the link already fetched, so the picture limit is not spent on waiting for it.
  const MemberCardImage::LinkSource fetched = [link](const Member&) { return Future<std::string>::value(link); };
  const Future<std::vector<std::uint8_t>> built =
      withTimeLimit(scheduler_, build(member, fetched, settings), kPictureLimit, "สร้างภาพบัตรสมาชิกไม่สำเร็จ กรุณาลองใหม่");
  const std::vector<std::uint8_t> bytes = co_await built;
  // A timeout cannot tell whether the card came out, which is why its message asks to look before
  // printing again.
  const Future<void> sent = withTimeLimit(scheduler_, send_(bytes, settings.slipPrinter.device), kSendLimit,
                                          "เครื่องพิมพ์ไม่ตอบกลับ กรุณาตรวจว่าบัตรออกแล้วหรือไม่ก่อนกดพิมพ์ซ้ำ");
  co_await sent;
}

Future<std::vector<std::uint8_t>> MemberCardSlipPrinter::build(const Member& member, MemberCardImage::LinkSource link,
                                                               const ShopSettings& settings) {
  // Not a coroutine: the references are read at once, and the drawing coroutine gets its own
  // copies.
  if (MemberBarcode::phoneCode(member.phone).empty()) {
    return Future<std::vector<std::uint8_t>>::failed(StateError(kPhoneCodeMissing));
  }
  return draw(member, std::move(link), settings);
}

Future<std::vector<std::uint8_t>> MemberCardSlipPrinter::draw(Member member, MemberCardImage::LinkSource link,
                                                              ShopSettings settings) {
  // The link comes before the canvas, so a failing source ends the job before any slip is begun.
  const Future<std::string> asked = link(member);
  const std::string portal = co_await asked;
  const SlipPrinterConfig& printer = settings.slipPrinter;
  const auto canvas = beginSlipJob(canvases_, printer);
  const int width = EscPosTicket::widthDotsOf(printer.paperSize);
  std::optional<std::vector<std::uint8_t>> logo;
  if (settings.printLogoOnSlip) logo = settings.logoBytes;
  const MemberCardImage::LinkSource known = [portal](const Member&) { return Future<std::string>::value(portal); };
  // The picture is made at the paper's dot width and placed below with that same width; the canvas
  // supplies the font scale.
  const Future<std::vector<std::uint8_t>> picture = MemberCardImage::build(
      member, known, settings.shopName, {.fontScale = canvas->fontScale(), .logoBytes = logo, .widthDots = width});
  const std::vector<std::uint8_t> png = co_await picture;
  canvas->logoImage(png, width, 4096, true);
  canvas->cut(printer.cutAfterPrint);
  co_return canvas->toBytes();
}

}  // namespace tamberlo
