/*
 * Answers checks of USB printers without touching a device: the result is offline, whether the
 * printer is enabled or not.
 */
#include "services/print/escpos/usb_esc_pos_service.hpp"

namespace tamberlo {

PrinterProbeResult UsbEscPosService::probe(const PrinterDeviceConfig& config, bool) const {
  if (!config.enabled) return {PrinterLinkStatus::offline, "เครื่องพิมพ์ถูกปิดใช้งาน"};
  return {PrinterLinkStatus::offline, "USB พิมพ์รองรับเฉพาะแอป Android (OTG)"};
}

}  // namespace tamberlo
