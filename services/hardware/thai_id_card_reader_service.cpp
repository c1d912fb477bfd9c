#include "services/hardware/thai_id_card_reader_service.hpp"

#include "core/demo_shop.hpp"

namespace tamberlo {
namespace {

constexpr const char* kNoReader = "ไม่พบเครื่องอ่าน PC/SC — เสียบ USB และติดตั้งไดรเวอร์ CCID ก่อน";

PrinterProbeResult offline(std::string message) { return {PrinterLinkStatus::offline, std::move(message)}; }

}  // namespace

Future<PrinterProbeResult> ThaiIdCardReaderService::probe(const ThaiIdCardReaderConfig& config) {
  using Result = Future<PrinterProbeResult>;
  if (DemoShop::isDemo(storeId_ ? storeId_() : std::string())) {
    return Result::value(offline("ร้านเดโม่ไม่เชื่อมเครื่องอ่านบัตรประชาชนจริง"));
  }
  if (!config.device.enabled) return Result::value(offline("เครื่องอ่านบัตรถูกปิดใช้งาน"));
  Future<std::vector<std::string>> names;
  try {
    names = readers_.readerNames();
  } catch (...) {
    return Result::value(offline(kNoReader));
  }
  return names
      .then([](const std::vector<std::string>& found) {
        if (found.empty()) return offline(kNoReader);
        return PrinterProbeResult{PrinterLinkStatus::online, "พบเครื่องอ่าน Smart Card · " + found.front()};
      })
      .onError([](std::exception_ptr) { return offline(kNoReader); });
}

}  // namespace tamberlo
