/*
 * Runs printer settings through StickerSizeCheck::evaluate and compares both the verdict and the
 * Thai text shown with it. One table covers the system driver, direct printers that are given a
 * command language, and NIIMBOT models over Bluetooth. Each row starts from a base configuration
 * and changes just the fields that matter to it, so the remaining values are the defaults.
 */
#include "services/print/stickers/sticker_size_check.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// The link type and the driver together select the NIIMBOT checks. The language keeps its default
// here, so it is the device name that decides the model.
StickerPrinterConfig niimbotConfig(const std::string& name) {
  StickerPrinterConfig config;
  config.device.linkType = PrinterLinkType::bluetooth;
  config.bluetoothDriver = StickerBluetoothDriver::niimbot;
  config.device.deviceName = name;
  return config;
}

TEST(StickerSizeCheckTest, VerdictsOfEachRoad) {
  const std::string badCustom = "ขนาดป้ายกำหนดเองไม่ถูกต้อง · กว้าง 20–150 มม. สูง 15–120 มม.";
  struct Case {
    const char* what;
    StickerPrinterConfig config;
    StickerSizeCheck expected;
  };
  // Takes the configuration by value, so each row changes its own copy and the shared base stays
  // as it was for the next row.
  auto with = [](StickerPrinterConfig c, auto change) {
    change(c);
    return c;
  };
  StickerPrinterConfig tspl;
  tspl.language = StickerPrinterLanguage::tspl;
  // A head width of 5 mm does not matter to the system driver, but a bad custom size does. Direct
  // printers compare the label with the head, so the default label, which fits 72.5 mm, is refused
  // at 40 mm. A Bluetooth serial link gives the same result as the plain TSPL row. For NIIMBOT, an
  // empty name is still accepted, "NIIMBOT B3S" is recognised with its prefix, and "B21 Pro" is
  // refused although it begins with a supported name.
  const Case cases[] = {
      {"system with a bad head width",
       with(StickerPrinterConfig{}, [](auto& c) { c.printWidthMm = 5; }),
       {true, "พิมพ์ผ่านระบบ / ไดรเวอร์ · เลือกขนาดกระดาษให้ตรงในหน้าต่างพิมพ์"}},
      {"system with a bad custom size",
       with(StickerPrinterConfig{},
            [](auto& c) {
              c.labelSize = StickerLabelSize::custom;
              // The tallest custom label allowed is 120 mm, so 200 fails on height.
              c.customHeightMm = 200;
            }),
       {false, badCustom}},
      {"TSPL 104 mm 203 dpi gap", tspl, {true, "TSPL / TSPL2 · หัวพิมพ์ที่ตั้งไว้ 104.0 มม. · 203 DPI · เว้นช่องระหว่างป้าย"}},
      {"ZPL 72.5 mm 300 dpi black mark",
       with(tspl,
            [](auto& c) {
              c.language = StickerPrinterLanguage::zpl;
              c.printWidthMm = 72.5;
              c.dpi = 300;
              c.media = StickerMediaType::blackMark;
            }),
       {true, "ZPL · หัวพิมพ์ที่ตั้งไว้ 72.5 มม. · 300 DPI · แถบดำหลังป้าย"}},
      {"ESC/POS on a roll",
       with(tspl,
            [](auto& c) {
              c.language = StickerPrinterLanguage::escPos;
              c.media = StickerMediaType::continuous;
            }),
       {true, "ESC/POS · หัวพิมพ์ที่ตั้งไว้ 104.0 มม. · 203 DPI · ม้วนต่อเนื่อง"}},
      {"CPCL with a narrow head",
       with(tspl,
            [](auto& c) {
              c.language = StickerPrinterLanguage::cpcl;
              // Only the head is narrowed; the label keeps its default size and becomes the wider
              // of the two.
              c.printWidthMm = 40;
            }),
       {false, "ป้ายกว้างกว่าหัวพิมพ์ — ตรวจขนาดป้ายและความกว้างหัวพิมพ์"}},
      {"Bluetooth serial is a direct printer",
       with(tspl,
            [](auto& c) {
              c.device.linkType = PrinterLinkType::bluetooth;
              c.bluetoothDriver = StickerBluetoothDriver::serial;
            }),
       {true, "TSPL / TSPL2 · หัวพิมพ์ที่ตั้งไว้ 104.0 มม. · 203 DPI · เว้นช่องระหว่างป้าย"}},
      {"NIIMBOT without a device", niimbotConfig(""), {true, "ยังไม่ได้เลือกเครื่อง · ค้นหา NIIMBOT เพื่อใช้ค่าขนาดของรุ่นที่เลือก"}},
      {"NIIMBOT B21 with 100 × 50",
       with(niimbotConfig("B21"), [](auto& c) { c.labelSize = StickerLabelSize::mm100x50; }),
       {false, "B21 ใช้ขนาดป้ายในแอปกว้าง 20–50 มม. กรุณาตั้งขนาดให้ตรงกับม้วน"}},
      {"NIIMBOT B3S",
       niimbotConfig("NIIMBOT B3S"),
       {true, "NIIMBOT B3S · ป้ายในแอป 20–72 มม. · หัวพิมพ์ 72 มม. · 203 DPI"}},
      {"NIIMBOT unsupported model",
       niimbotConfig("B21 Pro"),
       {false, "รุ่น NIIMBOT นี้ยังไม่รองรับ · เลือก B1, B21, B21S, B3S"}},
  };
  for (const auto& c : cases) EXPECT_EQ(StickerSizeCheck::evaluate(c.config), c.expected) << c.what;
}

}  // namespace
}  // namespace tamberlo
