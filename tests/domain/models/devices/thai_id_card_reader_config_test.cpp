/*
 * Pins how the card reader settings are read, written and summarised. The settings wrap a single
 * printer-style device record, and reading them forces that record's link type to USB whatever the
 * stored JSON says. An absent or non-object device falls back to defaults, while a wrongly typed
 * field inside a device object throws.
 */
#include "domain/models/devices/thai_id_card_reader_config.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(ThaiIdCardReaderConfig, ReadsAlwaysAsUsb) {
  EXPECT_EQ(ThaiIdCardReaderConfig{}.device.linkType, PrinterLinkType::usb);
  EXPECT_EQ(ThaiIdCardReaderConfig::fromJson(nullptr).device.linkType, PrinterLinkType::usb);
  EXPECT_EQ(ThaiIdCardReaderConfig::fromJson({{"device", "x"}}).device.linkType, PrinterLinkType::usb);

  // The stored "lan" is replaced but the enabled flag beside it survives. A host alone does not
  // count as a chosen reader, so the summary still reports that none is picked.
  const auto stored =
      ThaiIdCardReaderConfig::fromJson({{"device", {{"enabled", true}, {"linkType", "lan"}, {"host", "10.0.0.2"}}}});
  EXPECT_TRUE(stored.device.enabled);
  EXPECT_EQ(stored.device.linkType, PrinterLinkType::usb);
  EXPECT_EQ(stored.summary(), "USB (ยังไม่เลือกเครื่องอ่าน)");
}

TEST(ThaiIdCardReaderConfig, RoundTrip) {
  const auto reader = ThaiIdCardReaderConfig{}.copyWith(
      PrinterDeviceConfig{true, PrinterLinkType::usb, "", 9100, "ACS ACR39U", "reader-1"});
  const Json json = reader.toJson();
  EXPECT_EQ(json.dump(),
            R"({"device":{"enabled":true,"linkType":"usb","host":"","port":9100,"deviceName":"ACS ACR39U",)"
            R"("macAddress":"reader-1"}})");
  EXPECT_EQ(ThaiIdCardReaderConfig::fromJson(json).toJson(), json);
}

TEST(ThaiIdCardReaderConfig, WrongDeviceTypesFail) {
  EXPECT_THROW(ThaiIdCardReaderConfig::fromJson({{"device", {{"enabled", "yes"}}}}), JsonTypeError);
  EXPECT_THROW(ThaiIdCardReaderConfig::fromJson({{"device", {{"macAddress", 1}}}}), JsonTypeError);
}

TEST(ThaiIdCardReaderConfig, Summary) {
  auto reader = [](bool enabled, const char* name, const char* address) {
    return ThaiIdCardReaderConfig{}.copyWith(
        PrinterDeviceConfig{enabled, PrinterLinkType::usb, "", 9100, name, address});
  };
  // The disabled text wins even when a name and an address are present.
  EXPECT_EQ(reader(false, "ACS", "r1").summary(), "ปิดใช้งาน");
  // Name and address are trimmed before use: blanks count as empty, the name comes first, and the
  // address stands in when the name is empty.
  EXPECT_EQ(reader(true, "  ", " ").summary(), "USB (ยังไม่เลือกเครื่องอ่าน)");
  EXPECT_EQ(reader(true, " ACS ", "r1").summary(), "USB ACS");
  EXPECT_EQ(reader(true, "", " r1 ").summary(), "USB r1");
}

}  // namespace
}  // namespace tamberlo
