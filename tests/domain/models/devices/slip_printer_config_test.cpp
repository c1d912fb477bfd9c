/*
 * Checks the receipt printer settings, which wrap a printer device together with paper, font and
 * drawer options. Reading falls back to defaults for absent values and unknown names, while a
 * present value of the wrong type throws. The nested device follows the same split.
 */
#include "domain/models/devices/slip_printer_config.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(SlipPrinterConfig, NullGivesTheDefaultPrinter) {
  // A null and an empty object must give the same printer, so settings that were never saved can
  // be read directly.
  for (const Json& json : {Json(nullptr), Json::object()}) {
    const auto c = SlipPrinterConfig::fromJson(json);
    EXPECT_EQ(c.paperSize, SlipPaperSize::mm58);
    EXPECT_EQ(c.fontScale, SlipFontScale::normal);
    EXPECT_FALSE(c.openDrawerOnPrint);
    EXPECT_FALSE(c.cutAfterPrint);
    EXPECT_FALSE(c.device.enabled);
    EXPECT_EQ(c.device.port, 9100);
  }
}

TEST(SlipPrinterConfig, RoundTrip) {
  // The paper, font and both switches differ from their defaults, so a key lost on the way would
  // change the result.
  const SlipPrinterConfig c{SlipPaperSize::mm80, SlipFontScale::xlarge, true, true,
                            PrinterDeviceConfig{true, PrinterLinkType::lan, "10.0.0.9", 9100, "", ""}};
  const Json json = c.toJson();
  EXPECT_EQ(json.dump(), R"({"paperSize":"mm80","fontScale":"xlarge","openDrawerOnPrint":true,"cutAfterPrint":true,)"
                         R"("device":{"enabled":true,"linkType":"lan","host":"10.0.0.9","port":9100,"deviceName":"",)"
                         R"("macAddress":""}})");
  EXPECT_EQ(SlipPrinterConfig::fromJson(json).toJson(), json);
}

TEST(SlipPrinterConfig, UnknownNamesFallBackAndWrongTypesFail) {
  // Names are matched by exact case, so "MM80" gives the 58 mm default, and a device that is no
  // object gives the default device.
  const auto c = SlipPrinterConfig::fromJson({{"paperSize", "MM80"}, {"fontScale", "huge"}, {"device", 5}});
  EXPECT_EQ(c.paperSize, SlipPaperSize::mm58);
  EXPECT_EQ(c.fontScale, SlipFontScale::normal);
  EXPECT_FALSE(c.device.enabled);
  // Inside a device that is an object the reading is strict again, so a port given as text throws.
  for (const Json& bad : {Json{{"paperSize", 80}}, Json{{"fontScale", true}}, Json{{"cutAfterPrint", 1}},
                          Json{{"device", {{"port", "9100"}}}}}) {
    EXPECT_THROW(SlipPrinterConfig::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

}  // namespace
}  // namespace tamberlo
