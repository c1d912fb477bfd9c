/*
 * Turns price-tag jobs into one PDF and sends it down one of three routes: Niimbot, the system
 * print dialog or the direct printer. The shared `job` runs through both stages, carrying
 * progress, phase and stop requests. runPriceTagPrint wraps both stages in one try block, so a
 * stop or failure from either is sorted in one place.
 */
#include "features/admin/price_tags/price_tag_print_run.hpp"

#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"

namespace tamberlo {
namespace {

Future<std::optional<std::string>> sendPriceTags(PriceTagPrintRunServices services, StickerPrinterConfig config,
                                                 std::vector<std::uint8_t> pdf, std::shared_ptr<StickerPrintJob> job) {
  // The Niimbot test comes first, so such a printer takes this route whatever its `language` says.
  if (config.usesNiimbot()) {
    const auto [width, height] = config.pageSizeMm();
    const int count = co_await services.niimbot.printPdf(config.device, std::move(pdf), width, height, job);
    // A printer can return without throwing and still not have completed, so the phase decides
    // whether there is a success notice.
    if (job->phase() != StickerPrintPhase::completed) co_return std::nullopt;
    co_return "พิมพ์ป้าย " + std::to_string(count) + " ป้ายแล้ว";
  }
  if (config.language == StickerPrinterLanguage::system) {
    job->openSystemDialog();
    const bool printed =
        co_await services.printDialog.print(std::move(pdf), PdfPrintSetup::label("ป้ายราคา", config.pageSizeMm()));
    // The dialog's answer goes to the job alone; the caller gets no notice whether or not it
    // printed.
    job->finishSystem(printed);
    co_return std::nullopt;
  }
  const int count = co_await services.direct.printPdf(config, std::move(pdf), job);
  if (job->phase() != StickerPrintPhase::completed) co_return std::nullopt;
  co_return "ส่งป้าย " + std::to_string(count) + " ป้ายไปเครื่องพิมพ์แล้ว";
}

}  // namespace

// Tests in the same order as sendPriceTags, so the way of counting matches the route taken. Keep
// the two in step.
StickerPrintCountKind priceTagCountKind(const StickerPrinterConfig& config) {
  if (config.usesNiimbot()) return StickerPrintCountKind::niimbot;
  if (config.language == StickerPrinterLanguage::system) return StickerPrintCountKind::system;
  return StickerPrintCountKind::transferred;
}

Future<std::optional<std::string>> runPriceTagPrint(PriceTagPrintRunServices services, ShopSettings settings,
                                                    std::vector<PriceTagJob> jobs,
                                                    std::shared_ptr<StickerPrintJob> job) {
  const StickerPrinterConfig config = settings.stickerPrinter;
  std::exception_ptr failure;
  try {
    std::vector<std::uint8_t> pdf = co_await PriceTagPdf::build(services.scheduler, config.form, std::move(jobs),
                                                                PriceTagLabel::of(config), settings, job);
    // A stop asked for while the PDF was being built takes effect here, before anything is sent.
    job->throwIfStopped();
    // Awaited inside the try block, so failures while sending are caught below as well.
    co_return co_await sendPriceTags(services, config, std::move(pdf), job);
  } catch (...) {
    failure = std::current_exception();
  }
  if (isStickerPrintStop(failure)) {
    job->stop();
    co_return std::nullopt;
  }
  // A job that is already failed keeps the failure it recorded first.
  if (job->phase() != StickerPrintPhase::failed) job->fail(failure);
  std::rethrow_exception(failure);
}

}  // namespace tamberlo
