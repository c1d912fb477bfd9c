/*
 * Answers whether a printer can be reached: settings that rule it out are answered at once, and a
 * LAN printer with usable settings is passed on to the LAN service. Problems come back as an
 * offline result with a message.
 */
#include "services/print/escpos/printer_probe.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::optional<std::string> PrinterProbe::fieldError(const PrinterDeviceConfig& config) {
  switch (config.linkType) {
    case PrinterLinkType::lan:
      if (isBlank(config.host)) return "กรุณาระบุ IP หรือชื่อโฮสต์";
      if (config.port < 1 || config.port > 65535) return "พอร์ตไม่ถูกต้อง (1–65535)";
      return std::nullopt;
    case PrinterLinkType::bluetooth:
      // Either the name or the MAC address is enough; only both being blank is an error.
      if (isBlank(config.deviceName) && isBlank(config.macAddress)) return "กรุณาระบุชื่อเครื่องหรือที่อยู่ MAC";
      return std::nullopt;
    case PrinterLinkType::usb:
      return std::nullopt;
  }
  return std::nullopt;
}

Future<PrinterProbeResult> PrinterProbe::check(const PrinterDeviceConfig& config, bool userStarted) const {
  using Result = Future<PrinterProbeResult>;
  if (!config.enabled) return Result::value({PrinterLinkStatus::offline, "เครื่องพิมพ์ถูกปิดใช้งาน"});
  if (const auto error = fieldError(config)) return Result::value({PrinterLinkStatus::offline, *error});
  switch (config.linkType) {
    case PrinterLinkType::lan:
      // fieldError has already refused a blank host and a port outside 1–65535 by this point.
      return lan_.probe(config);
    case PrinterLinkType::bluetooth:
      return Result::value({PrinterLinkStatus::offline, "ยังไม่รองรับบลูทูธ จริงในแอปนี้ (กำลังพัฒนา)"});
    case PrinterLinkType::usb:
      return Result::value(usb_.probe(config, userStarted));
  }
  return Result::value({PrinterLinkStatus::unknown, ""});
}

}  // namespace tamberlo
