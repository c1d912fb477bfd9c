/*
 * Checks the label printer settings: reading them with limits and defaults, writing them, and
 * working out the label size. Reading clamps sizes to their range, but copyWith stores whatever it
 * is given, so the size methods have to cope with bad values themselves. The page size and its
 * label clamp such values, and the validation reports them with a message. Some keys fall back on
 * a wrong type and others throw, and separate tests hold the two groups.
 */
#include "domain/models/devices/sticker_printer_config.hpp"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Size = StickerLabelSize;

// Goes through copyWith, which does not clamp, so tests can build sizes that reading from JSON
// could never produce.
StickerPrinterConfig custom(double w, double h) {
  return StickerPrinterConfig{}.copyWith({.labelSize = Size::custom, .customWidthMm = w, .customHeightMm = h});
}

TEST(StickerPrinterConfig, NullGivesTheDefaults) {
  for (const Json& json : {Json(nullptr), Json::object()}) {
    const auto c = StickerPrinterConfig::fromJson(json);
    EXPECT_EQ(c.labelSize, Size::mm50x30);
    EXPECT_EQ(c.customWidthMm, 50);
    EXPECT_EQ(c.customHeightMm, 30);
    EXPECT_EQ(c.language, StickerPrinterLanguage::system);
    EXPECT_EQ(c.dpi, 203);
    EXPECT_EQ(c.media, StickerMediaType::gap);
    EXPECT_EQ(c.gapMm, 2);
    EXPECT_EQ(c.printWidthMm, 104);
    EXPECT_FALSE(c.invertRaster);
    EXPECT_EQ(c.bluetoothDriver, StickerBluetoothDriver::niimbot);
    EXPECT_FALSE(c.device.enabled);
    EXPECT_EQ(c.form.layout, PriceTagLayoutStyle::standard);
  }
}

// One stored key and what the record reads from it.
struct ReadCase {
  // Becomes part of the test name, so it has to be unique and made of letters, digits and
  // underscores only.
  const char* name;
  Json map;
  // A function instead of an expected value, because the cases look at fields of different types.
  std::function<void(const StickerPrinterConfig&)> check;
};

class StickerPrinterRead : public testing::TestWithParam<ReadCase> {};

// Each case runs as a test of its own, so one failure does not hide the others.
TEST_P(StickerPrinterRead, ClampsAndFallsBack) { GetParam().check(StickerPrinterConfig::fromJson(GetParam().map)); }

// The field is pasted in as text, which is why a nested path such as device.enabled works.
#define READS(field, value) [](const StickerPrinterConfig& c) { EXPECT_EQ(c.field, value); }

// Numbers out of range move to the nearest limit: a gap of 30 becomes 25.4 and a print width of 10
// becomes 20. The resolution is different, since 400 is not moved to a neighbour but falls back to
// 203. Wrong types in these keys give the default without an error, and texts are kept untrimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StickerPrinterRead,
    testing::Values(
        ReadCase{"dpi_300_real", {{"dpi", 300.0}}, READS(dpi, 300)},
        ReadCase{"dpi_600", {{"dpi", 600}}, READS(dpi, 600)}, ReadCase{"dpi_400", {{"dpi", 400}}, READS(dpi, 203)},
        ReadCase{"dpi_text", {{"dpi", "300"}}, READS(dpi, 203)},
        ReadCase{"gap_above", {{"gapMm", 30}}, READS(gapMm, 25.4)},
        ReadCase{"gap_below", {{"gapMm", -1}}, READS(gapMm, 0)},
        ReadCase{"gap_text", {{"gapMm", "2"}}, READS(gapMm, 2)},
        ReadCase{"print_width_below", {{"printWidthMm", 10}}, READS(printWidthMm, 20)},
        ReadCase{"print_width_above", {{"printWidthMm", 151.5}}, READS(printWidthMm, 150)},
        ReadCase{"custom_width_below", {{"customWidthMm", 10}}, READS(customWidthMm, 20)},
        ReadCase{"custom_height_above", {{"customHeightMm", 200}}, READS(customHeightMm, 120)},
        ReadCase{"language_number", {{"language", 2}}, READS(language, StickerPrinterLanguage::system)},
        ReadCase{"language_tspl", {{"language", "tspl"}}, READS(language, StickerPrinterLanguage::tspl)},
        ReadCase{"media_case", {{"media", "BlackMark"}}, READS(media, StickerMediaType::gap)},
        ReadCase{"media_black", {{"media", "blackMark"}}, READS(media, StickerMediaType::blackMark)},
        ReadCase{"driver_number", {{"bluetoothDriver", 1}}, READS(bluetoothDriver, StickerBluetoothDriver::niimbot)},
        ReadCase{"invert_text", {{"invertRaster", "true"}}, READS(invertRaster, false)},
        ReadCase{"invert_true", {{"invertRaster", true}}, READS(invertRaster, true)},
        ReadCase{"ble_write_number", {{"bleWriteWithoutResponse", 1}}, READS(bleWriteWithoutResponse, false)},
        ReadCase{"ble_uuid_untrimmed", {{"bleServiceUuid", " ffe0 "}}, READS(bleServiceUuid, " ffe0 ")},
        ReadCase{"device_not_object", {{"device", "lan"}}, READS(device.enabled, false)},
        ReadCase{"form_not_object", {{"form", 1}}, READS(form.showBorder, false)},
        ReadCase{"label_unknown", {{"labelSize", "mm70x40"}}, READS(labelSize, Size::mm50x30)}),
    [](const auto& info) { return std::string(info.param.name); });

#undef READS

TEST(StickerPrinterConfig, StrictKeysFailOnWrongTypes) {
  // These keys throw where the ones above fall back: the custom sizes, the label size name, the
  // Bluetooth identifiers, and the fields inside a device or form that is an object.
  for (const Json& bad : {Json{{"customWidthMm", "50"}}, Json{{"customHeightMm", true}}, Json{{"labelSize", 1}},
                          Json{{"bleServiceUuid", 5}}, Json{{"bleCharacteristicUuid", false}},
                          Json{{"device", {{"enabled", "yes"}}}}, Json{{"form", {{"layout", 3}}}}}) {
    EXPECT_THROW(StickerPrinterConfig::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

TEST(StickerPrinterConfig, RoundTripKeepsValuesWithinLimits) {
  // The sizes must lie within the limits, because reading clamps them and the second JSON would
  // otherwise differ from the first.
  const auto c = StickerPrinterConfig{}.copyWith(
      {.labelSize = Size::custom,
       .customWidthMm = 62.5,
       .customHeightMm = 40,
       .device = PrinterDeviceConfig{true, PrinterLinkType::bluetooth, "", 9100, "B21", "AA:BB"},
       .form = PriceTagFormConfig{}.copyWith({.showBorder = true}),
       .language = StickerPrinterLanguage::zpl,
       .dpi = 300,
       .media = StickerMediaType::continuous,
       .gapMm = 3.5,
       .printWidthMm = 72,
       .invertRaster = true,
       .bluetoothDriver = StickerBluetoothDriver::ble,
       .bleServiceUuid = "ffe0",
       .bleCharacteristicUuid = "ffe1",
       .bleWriteWithoutResponse = true});
  const Json json = c.toJson();
  // Sizes are written as real numbers even when whole, while the resolution stays an integer.
  EXPECT_EQ(json["customHeightMm"].dump(), "40.0");
  EXPECT_EQ(json["dpi"].dump(), "300");
  EXPECT_EQ(json["language"], "zpl");
  const auto back = StickerPrinterConfig::fromJson(json);
  EXPECT_EQ(back.toJson(), json);
  EXPECT_EQ(back.customWidthMm, 62.5);
  EXPECT_TRUE(back.form.showBorder);
  EXPECT_EQ(back.bluetoothDriver, StickerBluetoothDriver::ble);
}

TEST(StickerPrinterConfig, NonFiniteSizesAreWrittenAsMissing) {
  // JSON has no NaN or infinity. The keys are left out instead of being written as null, so
  // reading back gives the defaults.
  const auto c = custom(NAN, INFINITY).copyWith({.gapMm = NAN, .printWidthMm = -INFINITY});
  const Json json = c.toJson();
  for (const char* key : {"customWidthMm", "customHeightMm", "gapMm", "printWidthMm"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  const auto back = StickerPrinterConfig::fromJson(json);
  EXPECT_EQ(back.customWidthMm, 50);
  EXPECT_EQ(back.customHeightMm, 30);
  EXPECT_EQ(back.gapMm, 2);
  EXPECT_EQ(back.printWidthMm, 104);
}

TEST(StickerPrinterConfig, SizeLabels) {
  struct Case {
    StickerPrinterConfig config;
    const char* label;
  };
  // Whole sizes print without decimals and others with one. 29.96 is not whole, so it rounds to
  // "30.0" and not to "30". Custom sizes are clamped before printing: 500×10 becomes 150×15, and a
  // NaN width becomes the lower limit, 20.
  const Case cases[] = {
      {StickerPrinterConfig{}.copyWith({.labelSize = Size::mm40x30}), "40×30 มม."},
      {StickerPrinterConfig{}, "50×30 มม."},
      {StickerPrinterConfig{}.copyWith({.labelSize = Size::mm60x40}), "60×40 มม."},
      {StickerPrinterConfig{}.copyWith({.labelSize = Size::mm100x50}), "100×50 มม."},
      {custom(62.5, 40), "62.5×40 มม. (กำหนดเอง)"},
      {custom(33.333, 20), "33.3×20 มม. (กำหนดเอง)"},
      {custom(50, 29.96), "50×30.0 มม. (กำหนดเอง)"},
      {custom(500, 10), "150×15 มม. (กำหนดเอง)"},
      {custom(NAN, 30), "20×30 มม. (กำหนดเอง)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.config.sizeLabel(), c.label);
}

TEST(StickerPrinterConfig, PageSizeClampsCustomValuesSetByCopy) {
  const auto wide = custom(500, 40);
  EXPECT_EQ(wide.pageSizeMm(), (std::pair<double, double>{150, 40}));
  EXPECT_EQ(wide.widthMm(), 150);
  // The same object that gives a usable page size still fails validation, so printing code has to
  // validate if it wants to reject the value instead of shrinking it.
  EXPECT_THROW(wide.validateLabelSize(), std::logic_error);
  // A preset label size ignores the custom numbers altogether, here a width of 1.
  EXPECT_EQ(StickerPrinterConfig{}.copyWith({.labelSize = Size::mm60x40, .customWidthMm = 1}).pageSizeMm(),
            (std::pair<double, double>{60, 40}));
}

TEST(StickerPrinterConfig, ValidateLabelSize) {
  // Both ends of the range are allowed, 20×15 as well as 150×120.
  EXPECT_NO_THROW(custom(20, 15).validateLabelSize());
  EXPECT_NO_THROW(custom(150, 120).validateLabelSize());
  // The custom width is NaN, but the default preset is selected, so it plays no part in the check.
  EXPECT_NO_THROW(StickerPrinterConfig{}.copyWith({.customWidthMm = NAN}).validateLabelSize());
  // NaN needs care in the check: it is neither below 20 nor above 150, so a test for those two
  // alone would let it through.
  for (const auto& bad : {custom(19.9, 30), custom(NAN, 30), custom(50, 120.1), custom(INFINITY, 30)}) {
    // The message is checked as well as the type, which EXPECT_THROW cannot do. The failure after
    // the call catches a size that passes without throwing.
    try {
      bad.validateLabelSize();
      ADD_FAILURE() << bad.customWidthMm << "x" << bad.customHeightMm << " passed";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "ขนาดป้ายกำหนดเองไม่ถูกต้อง · กว้าง 20–150 มม. สูง 15–120 มม.");
    }
  }
}

TEST(StickerPrinterConfig, UsesNiimbotOnlyOverBluetoothWithThatDriver) {
  // This device is disabled and still counts, so the answer depends on the link and the driver and
  // not on whether the printer is on.
  const PrinterDeviceConfig bluetooth{false, PrinterLinkType::bluetooth, "", 9100, "", ""};
  const PrinterDeviceConfig usb{true, PrinterLinkType::usb, "", 9100, "", ""};
  EXPECT_TRUE(StickerPrinterConfig{}.copyWith({.device = bluetooth}).usesNiimbot());
  EXPECT_FALSE(StickerPrinterConfig{}
                   .copyWith({.device = bluetooth, .bluetoothDriver = StickerBluetoothDriver::serial})
                   .usesNiimbot());
  // The driver is still the default niimbot here, so the USB link alone has to give false.
  EXPECT_FALSE(StickerPrinterConfig{}.copyWith({.device = usb}).usesNiimbot());
}

}  // namespace
}  // namespace tamberlo
