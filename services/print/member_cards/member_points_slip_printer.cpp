/*
 * Prints a text slip for one change of a member's points, with its origin and the balance before
 * and after. The device is checked first, then the bytes are built synchronously and handed to a
 * coroutine that sends them under a time limit. Building does not touch the printer, so it can be
 * used without sending.
 */
#include "services/print/member_cards/member_points_slip_printer.hpp"

#include <string>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/receipts/receipt_sections.hpp"
#include "services/print/slips/slip_formats.hpp"
#include "services/print/time_limit.hpp"

namespace tamberlo {
namespace {

// Any other source, an empty one included, is worded as an edit by the shop.
std::string changeKind(const std::string& source) {
  if (source == "sale") return "จากการขาย";
  if (source == "import") return "นำเข้าไฟล์";
  if (source == "adjust") return "ปรับแต้ม";
  return "แก้ไขโดยร้าน";
}

std::string points(int64_t value) { return std::to_string(value) + " แต้ม"; }

}  // namespace

Future<bool> MemberPointsSlipPrinter::print(const MemberPointsEvent& event, const Member& member,
                                            const ShopSettings& settings) {
  const PrinterDeviceConfig& device = settings.slipPrinter.device;
  if (!device.enabled) {
    return Future<bool>::failed(StateError("กรุณาเปิดและตั้งค่าเครื่องพิมพ์สลิปที่อุปกรณ์เชื่อมต่อ"));
  }
  if (device.linkType == PrinterLinkType::bluetooth) {
    return Future<bool>::failed(StateError("พิมพ์สลิปผ่าน USB หรือ LAN เท่านั้น"));
  }
  // Drawing is done at once here, well within the build's 30 s.
  std::vector<std::uint8_t> bytes;
  // Building throws, while callers of print wait on a future, so every exception is carried over
  // into a failed one.
  try {
    bytes = build(event, member, settings);
  } catch (...) {
    return Future<bool>::error(std::current_exception());
  }
  return send(std::move(bytes), device);
}

// Takes its arguments by value: they live in the coroutine's frame while the printer works, when
// the caller's settings may be gone.
Future<bool> MemberPointsSlipPrinter::send(std::vector<std::uint8_t> bytes, PrinterDeviceConfig device) {
  const Future<void> sent =
      withTimeLimit(scheduler_, send_(bytes, device), kSendLimit, "เครื่องพิมพ์ไม่ตอบกลับ กรุณาตรวจสลิปก่อนกดพิมพ์ซ้ำ");
  // Rethrows a failed or timed-out send, so true is reached only after success.
  co_await sent;
  co_return true;
}

std::vector<std::uint8_t> MemberPointsSlipPrinter::build(const MemberPointsEvent& event, const Member& member,
                                                         const ShopSettings& settings) const {
  // Without this check one member's balance could be printed under another's name.
  if (event.memberId != member.id) throw StateError("รายการแต้มไม่ตรงกับสมาชิก");
  const auto canvas = beginSlipJob(canvases_, settings.slipPrinter);
  SlipCanvas& c = *canvas;
  const double small = c.sized(19, 16);
  const double size = c.sized(22, 20);
  writeShopLogo(c, settings);
  const std::string shop = trimWhitespace(settings.shopName);
  // A shop name of nothing but white space counts as missing and gets the fixed title.
  c.textLine(shop.empty() ? "TAMBERLO" : shop, c.sized(30, 26), SlipAlign::centre, 8, 800);
  c.textLine("ใบรายการแต้มสมาชิก", size, SlipAlign::centre, 8, 700);
  c.separator();
  c.textLine("เลขรายการ " + event.id, small);
  c.textLine("วันที่ " + receiptTime(event.createdAt), small);
  const std::string name = trimWhitespace(member.name.value_or(""));
  // Without a name the phone takes its place, and appears again on the next line.
  c.textLine("สมาชิก " + (name.empty() ? member.phone : name), size);
  c.textLine("เบอร์สมาชิก " + member.phone, small);
  if (const std::string staff = trimWhitespace(event.staffName.value_or("")); !staff.empty()) {
    c.textLine("พนักงาน " + staff, small);
  }
  c.textLine("ประเภทรายการ " + changeKind(event.source), small);
  c.separator();
  c.pairLine("แต้มก่อนรายการ", points(event.before), size);
  // Worked out from the two balances, so the three figures on the slip agree: 120 to 90 gives -30
  // and the label for a deduction, 90 to 120 gives +30 and the one for an addition.
  const int64_t change = event.after - event.before;
  const char* label = change > 0 ? "เพิ่มแต้ม" : change < 0 ? "ตัดแต้ม" : "ปรับแต้ม";
  // A negative number brings its own minus; only the plus has to be added, and zero gets no sign.
  c.pairLine(label, (change > 0 ? "+" : "") + points(change), size, 700);
  c.pairLine("แต้มคงเหลือ", points(event.after), c.sized(28, 24), 800);
  if (const std::string reason = trimWhitespace(event.reason.value_or("")); !reason.empty()) {
    c.textLine("เหตุผล " + reason, small);
  }
  c.separator();
  c.textLine("เก็บสลิปไว้ตรวจสอบรายการแต้ม", small, SlipAlign::centre);
  c.cut(settings.slipPrinter.cutAfterPrint);
  return c.toBytes();
}

}  // namespace tamberlo
