/*
 * Shows camera frames and looks for barcodes in part of them. start and switchCamera choose a
 * device and pass it to open, which puts it into the one capture session and starts it. take
 * stores a frame for paintEvent and, when enough time has passed, decodes the scan window and
 * reports to onDetect. Errors go through fail to onError.
 */
#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

#include "ui/scan/till_scan_camera.hpp"

namespace tamberlo {
namespace {

constexpr qint64 kDecodeEveryMs = 150;

// Shows the camera's frames cropped to cover, and reads the scan window of
// at most one frame every 150 ms.
class QtBarcodeCamera : public BarcodeCameraView {
 public:
  explicit QtBarcodeCamera(QWidget* parent) : BarcodeCameraView(parent) { setObjectName("barcode_camera_view"); }

  void setScanWindow(QRectF window) override { window_ = window; }

  void start() override {
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
      fail("ไม่พบกล้องบนเครื่องนี้", "no_camera");
      return;
    }
    // The device list may have shrunk since the index was set; the remainder keeps it in range, so
    // index 2 with two cameras opens the first.
    open(inputs.value(cameraIndex_ % inputs.size()));
  }

  bool torchOn() const override { return camera_ && camera_->torchMode() == QCamera::TorchOn; }

  void toggleTorch() override {
    if (!camera_) return;
    camera_->setTorchMode(torchOn() ? QCamera::TorchOff : QCamera::TorchOn);
    update();
  }

  void switchCamera() override {
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.size() < 2) return;
    cameraIndex_ = (cameraIndex_ + 1) % int(inputs.size());
    open(inputs.value(cameraIndex_));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull()) return;
    // Scaled to cover, so one side may run past the widget; its offset then turns negative and the
    // excess is cut evenly at both ends.
    const QSizeF drawn = QSizeF(frame_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
    painter.drawImage(target, frame_);
  }

 private:
  void fail(const std::string& message, const std::string& code) {
    QPointer<QtBarcodeCamera> self(this);
    // Waits for a later turn of the event loop, so onError does not run inside start.
    QTimer::singleShot(0, this, [self, message, code] {
      if (self && self->onError) self->onError(message, code);
    });
  }

  void open(const QCameraDevice& device) {
    camera_ = std::make_unique<QCamera>(device);
    session_.setCamera(camera_.get());
    session_.setVideoSink(&sink_);
    QObject::connect(
        &sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { take(frame); },
        Qt::UniqueConnection);
    QObject::connect(camera_.get(), &QCamera::errorOccurred, this,
                     [this](QCamera::Error, const QString& text) { fail(text.toStdString(), "camera_error"); });
    camera_->start();
  }

  void take(const QVideoFrame& frame) {
    frame_ = frame.toImage();
    update();
    // Frames that come too soon are shown but not decoded: at 33 ms apart, the fifth after a
    // decode is the next one read. The clock is invalid at first, which lets the first frame
    // through.
    if (clock_.isValid() && clock_.elapsed() < kDecodeEveryMs) return;
    clock_.restart();
    if (frame_.isNull() || !onDetect) return;
    // The window is in preview coordinates; map it onto the covered frame.
    const double scale = std::max(double(width()) / frame_.width(), double(height()) / frame_.height());
    const double dx = (width() - frame_.width() * scale) / 2;
    const double dy = (height() - frame_.height() * scale) / 2;
    // A window that was not set maps to zero size, which decodeBarcodes takes as the whole frame.
    const QRect inFrame(int((window_.x() - dx) / scale), int((window_.y() - dy) / scale), int(window_.width() / scale),
                        int(window_.height() / scale));
    const auto found = decodeBarcodes(frame_, inFrame);
    if (!found.empty()) onDetect(found);
  }

  std::unique_ptr<QCamera> camera_;
  QMediaCaptureSession session_;
  QVideoSink sink_;
  QImage frame_;
  QRectF window_;
  QElapsedTimer clock_;
  int cameraIndex_ = 0;
};

}  // namespace

BarcodeCameraView* makeQtBarcodeCamera(QWidget* parent) { return new QtBarcodeCamera(parent); }

}  // namespace tamberlo
