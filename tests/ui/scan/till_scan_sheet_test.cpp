/*
 * Opens the barcode sheet with a scripted camera and plays detections and errors into it. The
 * sheet answers through a future, which holds the trimmed code or nothing when the user closes it.
 */
#include "ui/scan/till_scan_sheet.hpp"

#include <gtest/gtest.h>

#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// A camera the test speaks for.
class ScriptedCamera : public BarcodeCameraView {
 public:
  void setScanWindow(QRectF w) override { window = w; }
  // Counted, so that a second start would show up in the test.
  void start() override { ++starts; }
  bool torchOn() const override { return torch; }
  void toggleTorch() override { torch = !torch; }
  void switchCamera() override {}
  QRectF window;
  int starts = 0;
  bool torch = false;
};

class BarcodeScanSheetTest : public ::testing::Test {
 protected:
  BarcodeScanSheetTest() {
    QWidget* page = h.mount(new QWidget);
    // The sheet asks this factory for its camera. The fixture keeps a plain pointer to it so that
    // the tests can speak through its callbacks.
    result = openBarcodeScanner(page, [this] {
      camera = new ScriptedCamera;
      return camera;
    });
    h.settle();
  }
  testing::WidgetHarness h{QSize(800, 600)};
  ScriptedCamera* camera = nullptr;  // owned by the sheet
  Future<std::optional<std::string>> result;
};

TEST_F(BarcodeScanSheetTest, TheFirstUsableCodeClosesTheSheetOnce) {
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->starts, 1);
  EXPECT_EQ(camera->window, tillScanWindow(800, 600));
  // Neither entry is usable: the QR code is of the wrong kind and the EAN-13 is blank once
  // trimmed. The sheet stays open.
  camera->onDetect({{"QRCode", "https://x"}, {"EAN-13", "   "}});
  h.settle();
  EXPECT_FALSE(result.isDone());
  camera->onDetect({{"QRCode", "https://x"}, {"EAN-13", " 8850001000011 "}});
  // This second code arrives before the loop has run again, and it must not replace the first
  // answer.
  camera->onDetect({{"EAN-13", "1111111111116"}});
  h.settle();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), "8850001000011");
}

TEST_F(BarcodeScanSheetTest, ACameraErrorShowsItsBoxAndOnlyCloseEnds) {
  ASSERT_NE(camera, nullptr);
  // With an empty first argument, the second one is what the message shows.
  camera->onError("", "permission_denied");
  h.settle();
  auto* sheet = h.window().findChild<BarcodeScanSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->errorText(), "เปิดกล้องไม่ได้: permission_denied\nอนุญาตกล้องแล้วลองใหม่ (บนเว็บใช้ https หรือ localhost)");
  EXPECT_FALSE(result.isDone());
  h.click(sheet->findChild<QWidget*>("barcode_scan_close"));
  h.settle();
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), std::nullopt);
}

}  // namespace
}  // namespace tamberlo
