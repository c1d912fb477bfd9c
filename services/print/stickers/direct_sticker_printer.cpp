/*
 * Turns a price-tag PDF into printer commands page by page and delivers them over Bluetooth or
 * LAN. printPdf() settles what can be refused without sending, sets busy_ and hands over to run(),
 * which pulls rasters from a PdfPageSequence, compares each with the configured label size,
 * encodes it and gives the bytes to send(). An optional job is told of the stages and can ask for
 * a stop between steps. However the run ends, the page sequence is cancelled and busy_ is cleared
 * before the result goes back.
 */
#include "services/print/stickers/direct_sticker_printer.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/escpos/esc_pos_transport.hpp"
#include "services/print/pdf/pdf_page_sequence.hpp"
#include "services/print/stickers/sticker_command_encoder.hpp"

namespace tamberlo {
namespace {

// A StateError reads "Bad state: " and its message, as the failure notice
// has always shown it; other errors as their own text.
std::string causeTextForm(const std::exception_ptr& cause) {
  try {
    std::rethrow_exception(cause);
  } catch (const StateError& e) {
    return std::string("Bad state: ") + e.what();
  } catch (...) {
    return errorText(cause);
  }
}

StickerRaster rasterOfPage(const QImage& page) {
  // fromRgba() gets the pixels as one span of width × height × 4 bytes, so a page with another
  // pixel format or with padding at the end of its rows is refused here.
  if (page.format() != QImage::Format_RGBA8888 || page.bytesPerLine() != page.width() * 4) {
    throw InvalidArgumentError("ข้อมูลภาพป้ายไม่ครบ");
  }
  return StickerRaster::fromRgba(page.width(), page.height(),
                                 std::span(page.constBits(), static_cast<size_t>(page.sizeInBytes())));
}

}  // namespace

// text_ is built from the members sent_ and cause_, not from the moved parameter, so both must
// stay declared before text_ in the class.
DirectStickerPrintException::DirectStickerPrintException(int sent, std::exception_ptr cause)
    : sent_(sent),
      cause_(std::move(cause)),  // NOLINT(bugprone-throw-keyword-missing): the cause is kept, not thrown
      text_("ส่งป้ายสำเร็จ " + std::to_string(sent_) + " ป้าย · เกิดข้อผิดพลาด: " + causeTextForm(cause_) +
            "\nตรวจป้ายที่ออกแล้วก่อนสั่งพิมพ์ซ้ำ") {}

DirectStickerPrinter::DirectStickerPrinter(Scheduler& scheduler, BluetoothStickerPrinter& bluetooth,
                                           std::shared_ptr<const PdfPageSource> pages, WriteBytes writeBytes)
    : scheduler_(scheduler), bluetooth_(bluetooth), pages_(std::move(pages)), writeBytes_(std::move(writeBytes)) {}

// The returned function keeps a reference to the transport, which must therefore outlive every
// printer holding it.
DirectStickerPrinter::WriteBytes DirectStickerPrinter::writeThrough(EscPosTransport& transport) {
  return [&transport](const PrinterDeviceConfig& device, const std::vector<std::uint8_t>& bytes) {
    return transport.printBytes(bytes, device);
  };
}

bool DirectStickerPrinter::supported(PrinterLinkType linkType) const {
  switch (linkType) {
    case PrinterLinkType::lan:
      return true;
    case PrinterLinkType::bluetooth:
      return bluetooth_.isAndroid();
    case PrinterLinkType::usb:
      return false;
  }
  return false;
}

// Rounds up so that a fraction of a dot still gets its place: 50 mm at 203 DPI is 399.6 and gives
// 400 dots.
int DirectStickerPrinter::labelDots(double mm, int dpi) { return static_cast<int>(std::ceil(mm * dpi / 25.4)); }

// At 203 DPI, 203 ÷ 72 is 2.8, rounded up to 3, plus 1: a page may be 4 dots off in either
// direction.
int DirectStickerPrinter::sizeTolerance(int dpi) { return static_cast<int>(std::ceil(dpi / 72.0)) + 1; }

void DirectStickerPrinter::checkBeforeRun(const StickerPrinterConfig& config,
                                          const std::vector<std::uint8_t>& pdf) const {
  StickerCommandEncoder::validate(config);
  const PrinterDeviceConfig& device = config.device;
  if (!device.enabled) throw StateError("เปิดใช้งานเครื่องพิมพ์สติกเกอร์ก่อน");
  if (!supported(device.linkType)) {
    throw StateError(device.linkType == PrinterLinkType::bluetooth ? "บลูทูธพิมพ์ตรงผ่านแอป APK บน Android เท่านั้น"
                                                                   : "พิมพ์ USB ตรงผ่านแอป APK บน Android เท่านั้น");
  }
  if (device.linkType == PrinterLinkType::lan &&
      (trimWhitespace(device.host).empty() || device.port < 1 || device.port > 65535)) {
    throw StateError("ระบุ IP และพอร์ตเครื่องพิมพ์ให้ถูกต้อง");
  }
  if (pdf.empty()) throw StateError("ไม่มีข้อมูลป้ายสำหรับพิมพ์");
}

Future<int> DirectStickerPrinter::printPdf(const StickerPrinterConfig& config, std::vector<std::uint8_t> pdf,
                                           std::shared_ptr<StickerPrintJob> job) {
  if (busy_) return Future<int>::failed(StateError("กำลังส่งป้ายงานก่อนหน้า กรุณารอ"));
  // Comes before the checks, so a job stopped in advance resolves to 0 labels even when its
  // configuration would be refused.
  if (job && job->stopRequested()) {
    job->stop();
    return Future<int>::value(0);
  }
  try {
    // The checks throw; catching them here gives the caller a failed future instead of an
    // exception, with busy_ still unset.
    checkBeforeRun(config, pdf);
  } catch (...) {
    const auto error = std::current_exception();
    if (job) job->fail(error);
    return Future<int>::error(error);
  }
  // Set with no wait since the check above: one run at a time.
  busy_ = true;
  return run(config, std::move(pdf), std::move(job));
}

Future<void> DirectStickerPrinter::send(const StickerPrinterConfig& config, const std::vector<std::uint8_t>& bytes) {
  if (config.device.linkType == PrinterLinkType::bluetooth) return bluetooth_.printBytes(config, bytes);
  return writeBytes_(config.device, bytes);
}

// Takes the configuration and the PDF by value, since the coroutine goes on after printPdf() has
// returned and its caller's references may be gone.
Future<int> DirectStickerPrinter::run(StickerPrinterConfig config, std::vector<std::uint8_t> pdf,
                                      std::shared_ptr<StickerPrintJob> job) {
  int sent = 0;
  std::exception_ptr failure;
  PdfPageSequence<StickerRaster> pages(scheduler_, pages_, std::move(pdf), config.dpi, rasterOfPage);
  try {
    if (job) job->connecting();
    const int width = labelDots(config.widthMm(), config.dpi);
    const int height = labelDots(config.heightMm(), config.dpi);
    const int tolerance = sizeTolerance(config.dpi);
    while (true) {
      if (job) job->throwIfStopped();
      std::optional<StickerRaster> page = co_await pages.next();
      if (!page) break;
      // A stop may arrive while the page is being rendered; asking again here drops that page
      // before it is sent.
      if (job) job->throwIfStopped();
      if (std::abs(page->width() - width) > tolerance || std::abs(page->height() - height) > tolerance) {
        throw StateError("ขนาดภาพไม่ตรงกับขนาดป้ายที่ตั้งไว้");
      }
      // send() takes the bytes by reference, so they stay in a local that lives until the wait
      // below is over. fitCanvas() evens out the few dots the tolerance let through.
      const std::vector<std::uint8_t> bytes = StickerCommandEncoder::encode(page->fitCanvas(width, height), config);
      page.reset();
      if (job) job->beginLabel();
      co_await send(config, bytes);
      // Counted after the wait, so a label whose sending failed is not in the number reported.
      ++sent;
      if (job) {
        job->endLabel();
        // Lets the progress card repaint between labels.
        co_await nextLoopTurn(scheduler_);
      }
    }
    if (job) job->throwIfStopped();
    if (sent == 0) throw StateError("ไม่พบหน้าป้ายใน PDF");
    if (job) job->finish();
  } catch (...) {
    // Kept for later so that success, stop and failure share the cleanup below.
    failure = std::current_exception();
  }
  pages.cancel();
  busy_ = false;
  if (!failure) co_return sent;
  // A stop is an ordinary ending: the caller gets the number of labels already sent, not an
  // exception.
  if (isStickerPrintStop(failure)) {
    if (job) job->stop();
    co_return sent;
  }
  if (job) job->fail(failure);
  throw DirectStickerPrintException(sent, failure);
}

}  // namespace tamberlo
