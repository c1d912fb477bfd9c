/*
 * Checks a job's printer settings and forwards the bytes to the LAN service, or returns a failed
 * future without touching the network.
 */
#include "services/print/escpos/esc_pos_transport.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

std::optional<std::string> EscPosTransport::linkRefusal(const PrinterDeviceConfig& config) {
  switch (config.linkType) {
    case PrinterLinkType::lan:
      return std::nullopt;
    case PrinterLinkType::bluetooth:
      return "ยังไม่รองรับบลูทูธในแอปนี้";
    case PrinterLinkType::usb:
      return "USB พิมพ์ได้เฉพาะบน Android";
  }
  return std::nullopt;
}

Future<void> EscPosTransport::printBytes(const std::vector<std::uint8_t>& bytes, const PrinterDeviceConfig& config) {
  // A disabled printer is refused before its link is looked at, so a disabled USB printer reports
  // that it is disabled.
  if (!config.enabled) return Future<void>::failed(StateError("เครื่องพิมพ์ถูกปิดใช้งาน"));
  if (const auto refusal = linkRefusal(config)) return Future<void>::failed(StateError(*refusal));
  return lan_.printBytes(bytes, config);
}

}  // namespace tamberlo
