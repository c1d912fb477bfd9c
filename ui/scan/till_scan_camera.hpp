#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/scan/till_scan_decoder.hpp"

namespace tamberlo {

// The camera the scan sheet looks through: a preview that looks for
// barcodes inside a window of itself and reports each detection, a torch
// and a camera switch, and errors with a message and a code.
class BarcodeCameraView : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  std::function<void(const std::vector<BarcodeDetection>&)> onDetect;
  std::function<void(const std::string& message, const std::string& code)> onError;

  // In the preview's own coordinates.
  virtual void setScanWindow(QRectF window) = 0;
  virtual void start() = 0;
  virtual bool torchOn() const = 0;
  virtual void toggleTorch() = 0;
  virtual void switchCamera() = 0;
};

// The device cameras through Qt Multimedia, frames read by zxing-cpp; with
// no camera it reports an error right after it starts.
BarcodeCameraView* makeQtBarcodeCamera(QWidget* parent = nullptr);

}  // namespace tamberlo
