#include "services/hardware/thai_id_card_reader_service.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tamberlo {
namespace {

// Answers the names it was given, or fails.
class FakeReaderList : public SmartCardReaderList {
 public:
  Future<std::vector<std::string>> readerNames() override {
    ++asked;
    if (fails) return Future<std::vector<std::string>>::failed(std::runtime_error("SCARD_E_NO_SERVICE"));
    return Future<std::vector<std::string>>::value(names);
  }
  std::vector<std::string> names;
  bool fails = false;
  int asked = 0;
};

ThaiIdCardReaderConfig reader(bool enabled) {
  PrinterDeviceConfig device;
  device.enabled = enabled;
  return ThaiIdCardReaderConfig{}.copyWith(device);
}

TEST(ThaiIdCardReaderServiceTest, TheFourRules) {
  struct Case {
    const char* name;
    std::string shop;
    bool enabled;
    std::vector<std::string> names;
    bool fails;
    PrinterProbeResult expected;
    int asked;
  };
  const std::string none = "ไม่พบเครื่องอ่าน PC/SC — เสียบ USB และติดตั้งไดรเวอร์ CCID ก่อน";
  const Case cases[] = {
      {"demo shop", "store_demo", true, {"ACS ACR39U"}, false,
       {PrinterLinkStatus::offline, "ร้านเดโม่ไม่เชื่อมเครื่องอ่านบัตรประชาชนจริง"}, 0},
      {"disabled", "0812223333", false, {"ACS ACR39U"}, false,
       {PrinterLinkStatus::offline, "เครื่องอ่านบัตรถูกปิดใช้งาน"}, 0},
      {"no reader", "0812223333", true, {}, false, {PrinterLinkStatus::offline, none}, 1},
      {"service down", "0812223333", true, {}, true, {PrinterLinkStatus::offline, none}, 1},
      {"found", "0812223333", true, {"ACS ACR39U 00 00", "Other"}, false,
       {PrinterLinkStatus::online, "พบเครื่องอ่าน Smart Card · ACS ACR39U 00 00"}, 1},
  };
  for (const auto& c : cases) {
    FakeReaderList readers;
    readers.names = c.names;
    readers.fails = c.fails;
    ThaiIdCardReaderService service(readers, [&c] { return c.shop; });
    const auto result = service.probe(reader(c.enabled));
    ASSERT_TRUE(result.isDone()) << c.name;
    EXPECT_EQ(result.get(), c.expected) << c.name;
    EXPECT_EQ(readers.asked, c.asked) << c.name;
  }
}

}  // namespace
}  // namespace tamberlo
