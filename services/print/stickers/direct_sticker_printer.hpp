#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/models/devices/sticker_printer_config.hpp"
#include "platform/async/future.hpp"
#include "services/print/pdf/pdf_page_source.hpp"
#include "services/print/stickers/bluetooth_sticker_printer.hpp"
#include "services/print/stickers/sticker_print_job.hpp"
#include "services/print/stickers/sticker_raster.hpp"

namespace tamberlo {

class EscPosTransport;

// A direct run that failed after it started: `sent` labels went out whole
// before `cause` ended it.
class DirectStickerPrintException : public std::exception {
 public:
  DirectStickerPrintException(int sent, std::exception_ptr cause);
  int sent() const { return sent_; }
  const std::exception_ptr& cause() const { return cause_; }
  // "ส่งป้ายสำเร็จ n ป้าย · เกิดข้อผิดพลาด: " + the cause's text form (a
  // StateError as "Bad state: " + its message), a line break and the advice
  // to check the printed labels.
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int sent_;
  std::exception_ptr cause_;
  std::string text_;
};

// The label printers that take TSPL, ZPL, CPCL or ESC/POS: every page of a
// price-tag PDF becomes one label, rasterised at the printer's resolution,
// encoded and sent before the next page is rendered. One run at a time.
class DirectStickerPrinter {
 public:
  // Delivers one label's bytes to a LAN device; fails when not all went out.
  using WriteBytes = std::function<Future<void>(const PrinterDeviceConfig&, const std::vector<std::uint8_t>&)>;

  DirectStickerPrinter(Scheduler& scheduler, BluetoothStickerPrinter& bluetooth,
                       std::shared_ptr<const PdfPageSource> pages, WriteBytes writeBytes);
  // The ESC/POS transport's per-printer queue, the program's way to a LAN
  // label printer.
  static WriteBytes writeThrough(EscPosTransport& transport);

  // LAN always; Bluetooth only where the Bluetooth printer runs on Android.
  bool supported(PrinterLinkType linkType) const;
  bool busy() const { return busy_; }

  // Resolves to the labels sent. Fails with a StateError for a check before
  // sending (or at once while a run is going, the job untouched), and with
  // DirectStickerPrintException once the run had started.
  Future<int> printPdf(const StickerPrinterConfig& config, std::vector<std::uint8_t> pdf,
                       std::shared_ptr<StickerPrintJob> job = nullptr);

  // The label's size in dots: ceil(mm × dpi ÷ 25.4).
  static int labelDots(double mm, int dpi);
  // How many dots a page may differ from the label: ceil(dpi ÷ 72) + 1.
  static int sizeTolerance(int dpi);

 private:
  void checkBeforeRun(const StickerPrinterConfig& config, const std::vector<std::uint8_t>& pdf) const;
  Future<int> run(StickerPrinterConfig config, std::vector<std::uint8_t> pdf, std::shared_ptr<StickerPrintJob> job);
  Future<void> send(const StickerPrinterConfig& config, const std::vector<std::uint8_t>& bytes);

  Scheduler& scheduler_;
  BluetoothStickerPrinter& bluetooth_;
  std::shared_ptr<const PdfPageSource> pages_;
  WriteBytes writeBytes_;
  bool busy_ = false;
};

}  // namespace tamberlo
