/*
 * Shows a camera preview with a marked scan window and returns one barcode to whoever opened it.
 * openBarcodeScanner pushes the sheet on the navigator and returns a future; showEvent starts the
 * camera; a detection passes through onDetect to close, which pops the sheet with the code. The
 * close button takes the same way out without a code. A camera error is shown as text and leaves
 * the sheet open.
 */
#include "ui/scan/till_scan_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "ui/controls/till_painted_button.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

// Darkens the preview outside the scan window and outlines the window.
class ScanFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF window = tillScanWindow(width(), height());
    // With the odd-even rule the window lies inside two shapes and so stays unfilled, leaving the
    // preview clear there. The alpha is int(255 * 0.55) = 140.
    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(rect());
    shade.addRoundedRect(window, 16, 16);
    p.fillPath(shade, QColor(0, 0, 0, int(255 * 0.55)));
    QPainterPath outline;
    outline.addRoundedRect(window, 16, 16);
    p.setPen(QPen(pos_colors::color(pos_colors::kBrand), 3));
    p.drawPath(outline);
  }
};

TillPaintedButton* topButton(const char* icon, const QString& tip, QWidget* parent) {
  auto* b = new TillPaintedButton(icon, "",
                                  {.look = TillPaintedButton::Look::translucent, .radius = 22, .iconSize = 22}, parent);
  b->setToolTip(tip);
  b->setFixedSize(44, 44);
  return b;
}

}  // namespace

BarcodeScanSheet::BarcodeScanSheet(BarcodeCameraView* camera, QWidget* parent)
    : QWidget(parent), camera_(camera), overlay_(new ScanFrame(this)) {
  setObjectName("barcode_scan_sheet");
  // The sheet takes ownership. The callbacks are set here, before showEvent starts the camera, so
  // its first report has a receiver.
  camera_->setParent(this);
  camera_->onDetect = [this](const std::vector<BarcodeDetection>& report) { onDetect(report); };
  camera_->onError = [this](const std::string& message, const std::string& code) { onError(message, code); };
  overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* top = new QWidget(this);
  top->setObjectName("barcode_scan_top");
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(12, 12, 12, 12);
  auto* closeButton = topButton("close", "ปิด", top);
  closeButton->setObjectName("barcode_scan_close");
  auto* title = new QLabel("สแกนบาร์โค้ดด้วยกล้อง", top);
  title->setFont(posFont(17, 700));
  QPalette white = title->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  title->setPalette(white);
  torch_ = topButton("star", "แฟลช", top);
  auto* flip = topButton("sync_alt", "สลับกล้อง", top);
  row->addWidget(closeButton);
  row->addWidget(title, 1);
  row->addWidget(torch_);
  row->addWidget(flip);
  error_ = new PosWrappedLabel({}, this);
  error_->setObjectName("barcode_scan_error");
  error_->setPalette(white);
  error_->setFont(posFont(14));
  error_->setMargin(12);
  error_->hide();
  hint_ = new QLabel("จัดบาร์โค้ดให้อยู่ในกรอบ", this);
  hint_->setPalette(white);
  hint_->setFont(posFont(14, 600));
  hint_->setAlignment(Qt::AlignCenter);
  connect(closeButton, &QAbstractButton::clicked, this, [this] { close(std::nullopt); });
  connect(torch_, &QAbstractButton::clicked, this, [this] {
    camera_->toggleTorch();
    // Asks the camera after the toggle and does not assume the tap worked, so the button stays
    // translucent if the torch did not light.
    torch_->setLook(camera_->torchOn() ? TillPaintedButton::Look::brandFill : TillPaintedButton::Look::translucent);
  });
  connect(flip, &QAbstractButton::clicked, this, [this] { camera_->switchCamera(); });
}

// isHidden looks at the label's own flag, so the text is returned even while the sheet itself is
// not shown.
QString BarcodeScanSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void BarcodeScanSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown more than once; the camera is started at the first show alone.
  if (started_) return;
  started_ = true;
  camera_->start();
}

void BarcodeScanSheet::resizeEvent(QResizeEvent*) {
  camera_->setGeometry(rect());
  camera_->setScanWindow(tillScanWindow(width(), height()));
  overlay_->setGeometry(rect());
  // The raise calls set the stacking: preview at the bottom, then the frame, the top bar, the
  // error and the hint.
  overlay_->raise();
  if (auto* top = findChild<QWidget*>("barcode_scan_top")) {
    top->setGeometry(0, 0, width(), 68);
    top->raise();
  }
  // On an 800 x 600 sheet the box is 560 wide at x = 120; an error 60 high spans y = 476 to 536,
  // which leaves 8 above the hint at 544.
  const int boxWidth = std::min(width() - 32, 560);
  const int errorHeight = error_->isHidden() ? 0 : error_->heightForWidth(boxWidth);
  hint_->setGeometry(16, height() - 56, width() - 32, 32);
  error_->setGeometry((width() - boxWidth) / 2, height() - 64 - errorHeight, boxWidth, errorHeight);
  error_->raise();
  hint_->raise();
}

void BarcodeScanSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (error_->isHidden()) return;
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(error_->geometry()), 12, 12);
  p.fillPath(box, QColor(0x11, 0x18, 0x27, 235));
  p.setPen(QPen(pos_colors::color(pos_colors::kBrand), 1.5));
  p.drawPath(box);
}

void BarcodeScanSheet::onDetect(const std::vector<BarcodeDetection>& report) {
  // Reports can keep coming until the sheet is gone, so the first usable code settles it. A report
  // of QR codes or blanks does not set done_, and scanning goes on.
  if (done_) return;
  const auto code = firstUsableBarcode(report);
  if (!code) return;
  done_ = true;
  close(code);
}

void BarcodeScanSheet::onError(const std::string& message, const std::string& code) {
  const QString reason = QString::fromStdString(message.empty() ? code : message);
  error_->setText("เปิดกล้องไม่ได้: " + reason + "\nอนุญาตกล้องแล้วลองใหม่ (บนเว็บใช้ https หรือ localhost)");
  error_->show();
  // The label was laid out with height 0 while hidden, so the layout is run again by hand now that
  // it has text.
  resizeEvent(nullptr);
  update();
}

void BarcodeScanSheet::close(std::optional<std::string> code) {
  PosNavigator* navigator = PosNavigator::of(this);
  // pop acts on the top route, so a sheet that is no longer on top must not call it, or another
  // page would close.
  if (!navigator || navigator->top() != PosNavigator::routeOf(this)) return;
  // An empty any means no code; a code travels as std::string, the type openBarcodeScanner gives
  // to pushFor.
  navigator->pop(code ? std::any(*code) : std::any());
}

Future<std::optional<std::string>> openBarcodeScanner(QWidget* context,
                                                      std::function<BarcodeCameraView*()> makeCamera) {
  PosNavigator* navigator = PosNavigator::rootOf(context);
  // Without a navigator the future is already complete with no code. Checking before makeCamera
  // means no camera is created without an owner.
  if (!navigator) return Future<std::optional<std::string>>::value({});
  BarcodeCameraView* camera = makeCamera ? makeCamera() : makeQtBarcodeCamera();
  return navigator->pushFor<std::string>(new BarcodeScanSheet(camera));
}

}  // namespace tamberlo
