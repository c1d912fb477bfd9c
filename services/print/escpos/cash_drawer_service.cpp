/*
 * Sends the drawer pulse through the slip printer's transport, or answers at once when the
 * settings rule that out. A failed send becomes a result with ok false, not a failed future.
 */
#include "services/print/escpos/cash_drawer_service.hpp"

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

Future<CashDrawerResult> CashDrawerService::open(const PrinterDeviceConfig& slipPrinter) {
  using Result = Future<CashDrawerResult>;
  if (isDemoScope_()) return Result::value({true, "เดโม่ · จำลองเปิดลิ้นชักเงินแล้ว"});
  if (!slipPrinter.enabled) return Result::value({true, "เปิดลิ้นชักแล้ว (ยังไม่ได้ตั้งเครื่องพิมพ์สลิป)"});
  if (slipPrinter.linkType == PrinterLinkType::bluetooth) return Result::value({false, "ยังไม่รองรับลิ้นชักผ่านบลูทูธ"});
  if (slipPrinter.linkType == PrinterLinkType::usb) return Result::value({false, "เปิดลิ้นชัก USB ได้เฉพาะบน Android"});
  // Used only in the message; the transport gets the settings unchanged. A port of 0 is shown as
  // 9100.
  const int port = slipPrinter.port > 0 ? slipPrinter.port : 9100;
  const std::string link = "LAN " + trimWhitespace(slipPrinter.host) + ":" + std::to_string(port);
  Promise<CashDrawerResult> out;
  // The callback holds its own copy of the promise, which outlives this call.
  transport_.printBytes(kDrawerPulse, slipPrinter).onComplete([out, link](const Future<void>& sent) {
    if (sent.hasError()) {
      out.setValue({false, "เปิดลิ้นชักไม่สำเร็จ: " + errorText(sent.exception())});
    } else {
      out.setValue({true, "เปิดลิ้นชักแล้ว · " + link});
    }
  });
  return out.future();
}

}  // namespace tamberlo
