#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "services/print/price_tags/price_tag_job.hpp"
#include "services/print/stickers/sticker_print_job.hpp"

namespace tamberlo {

class DirectStickerPrinter;
class NiimbotStickerPrinter;
class PdfPrintDialog;
class Scheduler;

struct PriceTagPrintRunServices {
  Scheduler& scheduler;
  NiimbotStickerPrinter& niimbot;
  DirectStickerPrinter& direct;
  PdfPrintDialog& printDialog;
};

// How a run on these settings counts its labels.
StickerPrintCountKind priceTagCountKind(const StickerPrinterConfig& config);

// Builds the tags' PDF counting on `job` and sends it the way the label
// printer settings say. Resolves to the success notice, or none (a stop, the
// system dialog); any other failure marks the job failed and is passed on.
Future<std::optional<std::string>> runPriceTagPrint(PriceTagPrintRunServices services, ShopSettings settings,
                                                    std::vector<PriceTagJob> jobs,
                                                    std::shared_ptr<StickerPrintJob> job);

}  // namespace tamberlo
