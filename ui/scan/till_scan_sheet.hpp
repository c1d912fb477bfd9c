#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/async/future.hpp"
#include "ui/scan/till_scan_camera.hpp"

class QLabel;

namespace tamberlo {

class TillPaintedButton;

// The full-screen camera scanner: the preview under a dark frame with the
// scan window cut out, close, torch and camera switch on top, the error box
// and the hint below. Closes itself with the first usable code.
class BarcodeScanSheet : public QWidget {
  Q_OBJECT

 public:
  BarcodeScanSheet(BarcodeCameraView* camera, QWidget* parent = nullptr);

  BarcodeCameraView* camera() const { return camera_; }
  QString errorText() const;
  bool done() const { return done_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void onDetect(const std::vector<BarcodeDetection>& report);
  void onError(const std::string& message, const std::string& code);
  void close(std::optional<std::string> code);

  BarcodeCameraView* camera_;
  QWidget* overlay_;
  TillPaintedButton* torch_;
  QLabel* error_;
  QLabel* hint_;
  bool done_ = false;
  bool started_ = false;
};

// Opens the sheet over `context` with a camera from `makeCamera` (the
// device cameras when none is given): the trimmed code, or none when closed.
Future<std::optional<std::string>> openBarcodeScanner(QWidget* context,
                                                      std::function<BarcodeCameraView*()> makeCamera = {});

}  // namespace tamberlo
