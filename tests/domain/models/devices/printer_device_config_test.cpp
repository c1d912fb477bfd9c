/*
 * Checks the connection settings of a printer: reading them from JSON, writing them back, and
 * describing them in one line. Missing or null settings give a disabled LAN device, and present
 * values of the wrong type throw. The nested reader is more forgiving about the device as a whole,
 * since other printer settings embed it.
 */
#include "domain/models/devices/printer_device_config.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// States in one place what the default device is; the reading tests rely on it for each kind of
// absent input.
void expectDefault(const PrinterDeviceConfig& d) {
  EXPECT_FALSE(d.enabled);
  EXPECT_EQ(d.linkType, PrinterLinkType::lan);
  EXPECT_EQ(d.host, "");
  EXPECT_EQ(d.port, 9100);
  EXPECT_EQ(d.deviceName, "");
  EXPECT_EQ(d.macAddress, "");
}

TEST(PrinterDeviceConfig, NullAndEmptyReadAsTheDefaultDevice) {
  expectDefault(PrinterDeviceConfig::fromJson(nullptr));
  expectDefault(PrinterDeviceConfig::fromJson(Json::object()));
  expectDefault(PrinterDeviceConfig::fromJson({{"linkType", "LAN"}, {"host", nullptr}}));
}

TEST(PrinterDeviceConfig, RoundTripKeepsEveryField) {
  const PrinterDeviceConfig d{true, PrinterLinkType::bluetooth, "10.0.0.5", 9101, "XP-58", "AA:BB"};
  const Json json = d.toJson();
  EXPECT_EQ(json.dump(), R"({"enabled":true,"linkType":"bluetooth","host":"10.0.0.5","port":9101,"deviceName":"XP-58",)"
                         R"("macAddress":"AA:BB"})");
  const auto back = PrinterDeviceConfig::fromJson(json);
  // The JSON forms are compared, so a field that is lost in either direction shows up.
  EXPECT_EQ(back.toJson(), json);
}

TEST(PrinterDeviceConfig, PortIsTruncatedAndWrongTypesFail) {
  // The fraction is cut off, not rounded, so 9100.9 does not become 9101.
  EXPECT_EQ(PrinterDeviceConfig::fromJson({{"port", 9100.9}}).port, 9100);
  for (const Json& bad : {Json{{"port", "9100"}}, Json{{"enabled", "true"}}, Json{{"linkType", 1}}, Json{{"host", 5}},
                          Json{{"deviceName", false}}, Json{{"macAddress", Json::array()}}}) {
    EXPECT_THROW(PrinterDeviceConfig::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

TEST(PrinterDeviceConfig, NestedDeviceTakesOnlyObjects) {
  // A device that is no object reads as the default, so a damaged entry leaves the printer off
  // instead of failing the whole record.
  expectDefault(readNestedDevice({{"device", "usb"}}, "device"));
  expectDefault(readNestedDevice(Json::object(), "device"));
  EXPECT_TRUE(readNestedDevice({{"device", {{"enabled", true}}}}, "device").enabled);
}

TEST(PrinterDeviceConfig, Summary) {
  using L = PrinterLinkType;
  struct Case {
    PrinterDeviceConfig device;
    const char* summary;
  };
  // A disabled device shows only that it is off, whatever else is set. Blank texts count as not
  // set, yet a name with other characters is shown untrimmed, hence the two spaces after USB. A
  // MAC address alone does not count as a chosen printer: the name decides.
  const Case cases[] = {
      {{false, L::lan, "10.0.0.5", 9100, "", ""}, "ปิดใช้งาน"},
      {{true, L::lan, "10.0.0.5", 9100, "", ""}, "LAN 10.0.0.5:9100"},
      {{true, L::lan, "   ", 9100, "", ""}, "LAN (ยังไม่ระบุ IP)"},
      {{true, L::usb, "", 9100, " XP-58 ", ""}, "USB  XP-58 "},
      {{true, L::usb, "", 9100, "  ", "04b8:0202"}, "USB (ยังไม่เลือกเครื่อง)"},
      {{true, L::bluetooth, "", 9100, "BT-1", ""}, "บลูทูธ BT-1"},
      {{true, L::bluetooth, "", 9100, "", "AA:BB"}, "บลูทูธ (ยังไม่เลือกเครื่อง)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.device.summary(), c.summary);
}

TEST(PrinterDeviceConfig, CopyWithReplacesGivenFields) {
  // Fields that are not named keep their values, as the port shows.
  const auto d = PrinterDeviceConfig{}.copyWith({.enabled = true, .host = "printer.local"});
  EXPECT_TRUE(d.enabled);
  EXPECT_EQ(d.host, "printer.local");
  EXPECT_EQ(d.port, 9100);
}

}  // namespace
}  // namespace tamberlo
