#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/io/file_dialogs.hpp"
#include "domain/models/devices/sticker_printer_config.hpp"
#include "domain/models/price_tags/price_tag_form_config.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "services/print/price_tags/price_tag_job.hpp"
#include "services/print/stickers/sticker_print_job.hpp"

class QPainter;

namespace tamberlo {

// The label a tag is printed on; the custom size counts only for custom.
// The printer's dots per inch set the barcodes' modules in whole dots.
struct PriceTagLabel {
  StickerLabelSize size = StickerLabelSize::mm50x30;
  double customWidthMm = 0;
  double customHeightMm = 0;
  int dpi = 203;

  static PriceTagLabel of(const StickerPrinterConfig& config) {
    return {config.labelSize, config.customWidthMm, config.customHeightMm, config.dpi};
  }
};

// Shelf price tags as a PDF whose pages are the label, one page a label:
// the same bytes go to the print dialog, the label printers and the share.
class PriceTagPdf {
 public:
  using Bytes = std::vector<std::uint8_t>;

  static constexpr const char* kShareFileName = "price-tags.pdf";
  // The test label of the printer settings.
  static PriceTagJob testLabel();

  // Width and height in millimetres, as the label printer settings give
  // them (a custom size clamped).
  static std::pair<double, double> sizeMm(const PriceTagLabel& label);

  // Every job's copies (clamped to 1–99) in order, drawn on a worker. With
  // a print job each page is counted on it, on the loop, in order, and a
  // stop takes effect at the next check: before the document, before each
  // page and at the end, failing with StickerPrintCancelled and dropping the
  // pages. An invalid custom size fails at once with its StateError; more
  // pages than the job's labels fail with the job's StateError.
  static Future<Bytes> build(Scheduler& scheduler, PriceTagFormConfig form, std::vector<PriceTagJob> jobs,
                             PriceTagLabel label, const ShopSettings& settings,
                             std::shared_ptr<StickerPrintJob> job = nullptr);

  // The same document without a print job, handed to the document share
  // as "price-tags.pdf"; the path written, or none when cancelled.
  static Future<std::optional<std::string>> share(Scheduler& scheduler, FileDialogs& dialogs, PriceTagFormConfig form,
                                                  std::vector<PriceTagJob> jobs, PriceTagLabel label,
                                                  const ShopSettings& settings);

  // The names of the products, in job order, whose barcode cannot get two
  // whole printer dots a module on this label at its dpi, turned or not:
  // their tags would print a code that no scanner reads.
  static std::vector<std::string> unscannableProducts(const PriceTagFormConfig& form,
                                                      const std::vector<PriceTagJob>& jobs, const PriceTagLabel& label);

  // What the worker draws, on the calling thread. `stopRequested` is asked
  // before each page (a true answer throws StickerPrintCancelled);
  // `pageDone` is told after each. An invalid custom size throws its
  // StateError before anything is drawn.
  struct Hooks {
    std::function<bool()> stopRequested;
    std::function<void()> pageDone;
  };
  static Bytes render(const PriceTagFormConfig& form, const std::vector<PriceTagJob>& jobs, const PriceTagLabel& label,
                      const std::string& shopName, const Hooks& hooks = {});

  // One page as the document draws it, for a label of this size in mm:
  // the painter's origin at the page's top left, one unit a point. A
  // preview that draws through it shows what the PDF prints.
  static void drawPage(QPainter& painter, const PriceTagFormConfig& form, const Product& product,
                       const std::string& shopName, double widthMm, double heightMm, int dpi);
};

}  // namespace tamberlo
