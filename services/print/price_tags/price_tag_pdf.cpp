#include "services/print/price_tags/price_tag_pdf.hpp"

#include <QPainter>
#include <algorithm>
#include <atomic>

#include "core/shell_errors.hpp"
#include "domain/models/price_tags/price_tag_hot_sale_layout.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/pdf/pdf_share.hpp"
#include "services/print/price_tags/price_tag_layouts.hpp"

namespace tamberlo {
namespace {

StickerPrinterConfig labelConfig(const PriceTagLabel& label) {
  StickerPrinterConfig config;
  config.labelSize = label.size;
  config.customWidthMm = label.customWidthMm;
  config.customHeightMm = label.customHeightMm;
  return config;
}

// The custom size's limits, as the user reads them.
void requireLabelSize(const PriceTagLabel& label) {
  try {
    labelConfig(label).validateLabelSize();
  } catch (const std::logic_error& e) {
    throw StateError(e.what());
  }
}

double pageMarginMm(const PriceTagFormConfig& form) {
  if (form.freeLayout) return 0;
  return form.layout == PriceTagLayoutStyle::hotSale ? 0.8 : 1.6;
}

// Turns the painter clockwise so that a box of the tag's size drawn from
// the origin fills the page's content area.
void turnOnPage(QPainter& painter, PriceTagRotation rotation, const QSizeF& content) {
  switch (rotation) {
    case PriceTagRotation::degree0:
      return;
    case PriceTagRotation::degree90:
      painter.translate(content.width(), 0);
      break;
    case PriceTagRotation::degree180:
      painter.translate(content.width(), content.height());
      break;
    case PriceTagRotation::degree270:
      painter.translate(0, content.height());
      break;
  }
  painter.rotate(degrees(rotation));
}

// The width a family's barcode may take on a tag this wide: the stacked
// column inside its padding, the hot-sale bottom band inside its padding
// and the area's, the free layout the whole tag.
double barcodeRoom(const PriceTagFormConfig& form, double tagWidth) {
  if (form.freeLayout) return tagWidth;
  if (form.layout == PriceTagLayoutStyle::hotSale)
    return tagWidth - 2 * PriceTagHotSaleLayout::kGapMm * kPointsPerMm - 6;
  return tagWidth - 6;
}

// A quarter turn that leaves the barcode too narrow for two dots a module,
// where the upright tag has room for them, gives way to the upright tag.
PriceTagRotation scannableRotation(const PriceTagFormConfig& form, const Product& product, const QSizeF& content,
                                   const TagDotGrid& dots) {
  const std::string code = firstBarcode(product);
  if (!swapsAxes(form.rotation) || code.empty() || !form.isVisible(PriceTagField::barcode)) return form.rotation;
  const bool retail = form.freeLayout || form.layout == PriceTagLayoutStyle::hotSale;
  const double needed = scannableBarsWidth(tagBarcode(code, retail).size(), dots);
  const bool turnedFits = barcodeRoom(form, content.height()) >= needed;
  const bool uprightFits = barcodeRoom(form, content.width()) >= needed;
  return !turnedFits && uprightFits ? PriceTagRotation::degree0 : form.rotation;
}

void drawTag(QPainter& painter, const QSizeF& content, PriceTagRotation rotation, const PriceTagContent& tag) {
  const bool swap = swapsAxes(rotation);
  const QRectF box(0, 0, swap ? content.height() : content.width(), swap ? content.width() : content.height());
  painter.save();
  turnOnPage(painter, rotation, content);
  if (tag.form.freeLayout) {
    drawFreeTag(painter, box, tag);
  } else if (tag.form.layout == PriceTagLayoutStyle::hotSale) {
    drawHotSaleTag(painter, box, tag);
  } else {
    drawStackedTag(painter, box, tag);
  }
  painter.restore();
}

// One tag in the page's content area, turned as the form and its barcode
// allow; the painter's origin at the content's top left.
void drawLabel(QPainter& painter, const QSizeF& content, const PriceTagFormConfig& form, const Product& product,
               const std::string& shop, double widthMm, double heightMm, const TagDotGrid& dots) {
  const PriceTagRotation rotation = scannableRotation(form, product, content, dots);
  const bool swap = swapsAxes(rotation);
  drawTag(painter, content, rotation,
          {form, product, shop, swap ? heightMm : widthMm, swap ? widthMm : heightMm, dots});
}

// Shared by the worker and the loop: the loop sets `stop` when a stop is
// requested or a count failed, and keeps the failure.
struct TagRun {
  std::atomic<bool> stop = false;
  std::exception_ptr failure;
};

Future<PriceTagPdf::Bytes> finishTags(Future<PriceTagPdf::Bytes> pages, std::shared_ptr<TagRun> run,
                                      std::shared_ptr<StickerPrintJob> job, std::shared_ptr<Subscription> watch) {
  std::exception_ptr error;
  PriceTagPdf::Bytes bytes;
  try {
    bytes = co_await pages;
  } catch (...) {
    error = std::current_exception();
  }
  watch.reset();
  if (run->failure) std::rethrow_exception(run->failure);
  if (job) job->throwIfStopped();
  if (error) std::rethrow_exception(error);
  co_return bytes;
}

Future<std::optional<std::string>> shareTags(Future<PriceTagPdf::Bytes> pages, FileDialogs& dialogs) {
  const PriceTagPdf::Bytes bytes = co_await pages;
  co_return co_await sharePdf(dialogs, bytes, PriceTagPdf::kShareFileName);
}

}  // namespace

Future<std::optional<std::string>> PriceTagPdf::share(Scheduler& scheduler, FileDialogs& dialogs,
                                                      PriceTagFormConfig form, std::vector<PriceTagJob> jobs,
                                                      PriceTagLabel label, const ShopSettings& settings) {
  return shareTags(build(scheduler, std::move(form), std::move(jobs), label, settings), dialogs);
}

PriceTagJob PriceTagPdf::testLabel() {
  Product product;
  product.name = "ทดสอบป้ายสินค้า";
  product.price = 99;
  product.barcodes = {"8850000000008"};
  product.unit = "ชิ้น";
  return {product, 1};
}

std::pair<double, double> PriceTagPdf::sizeMm(const PriceTagLabel& label) { return labelConfig(label).pageSizeMm(); }

PriceTagPdf::Bytes PriceTagPdf::render(const PriceTagFormConfig& form, const std::vector<PriceTagJob>& jobs,
                                       const PriceTagLabel& label, const std::string& shopName, const Hooks& hooks) {
  requireLabelSize(label);
  const auto [widthMm, heightMm] = sizeMm(label);
  const double marginMm = pageMarginMm(form);
  const double margin = marginMm * kPointsPerMm;
  PdfDocument document(exactPageSize(widthMm, heightMm), QMarginsF(margin, margin, margin, margin));
  const std::string shop = tagShopName(shopName);
  const TagDotGrid dots{72.0 / std::max(1, label.dpi), margin};
  bool first = true;
  for (const PriceTagJob& job : jobs) {
    const int copies = std::clamp(job.copies, 1, 99);
    for (int copy = 0; copy < copies; ++copy) {
      if (hooks.stopRequested && hooks.stopRequested()) throw StickerPrintCancelled();
      if (!first) document.newPage();
      first = false;
      drawLabel(document.painter(), document.contentSize(), form, job.product, shop, widthMm, heightMm, dots);
      if (hooks.pageDone) hooks.pageDone();
    }
  }
  return document.finish();
}

void PriceTagPdf::drawPage(QPainter& painter, const PriceTagFormConfig& form, const Product& product,
                           const std::string& shopName, double widthMm, double heightMm, int dpi) {
  const double margin = pageMarginMm(form) * kPointsPerMm;
  const QSizeF content(widthMm * kPointsPerMm - 2 * margin, heightMm * kPointsPerMm - 2 * margin);
  painter.save();
  painter.translate(margin, margin);
  drawLabel(painter, content, form, product, tagShopName(shopName), widthMm, heightMm,
            {72.0 / std::max(1, dpi), margin});
  painter.restore();
}

Future<PriceTagPdf::Bytes> PriceTagPdf::build(Scheduler& scheduler, PriceTagFormConfig form,
                                              std::vector<PriceTagJob> jobs, PriceTagLabel label,
                                              const ShopSettings& settings, std::shared_ptr<StickerPrintJob> job) {
  try {
    requireLabelSize(label);
    if (job) job->throwIfStopped();
  } catch (...) {
    return Future<Bytes>::error(std::current_exception());
  }
  auto run = std::make_shared<TagRun>();
  auto watch = std::make_shared<Subscription>();
  Hooks hooks{[run] { return run->stop.load(); }, nullptr};
  if (job) {
    *watch = job->listen([run, job = job.get()] {
      if (job->stopRequested()) run->stop = true;
    });
    // Counted on the loop in page order; the first refusal stops the worker.
    hooks.pageDone = [&scheduler, run, job] {
      scheduler.post([run, job] {
        if (run->failure) return;
        try {
          job->markPrepared();
        } catch (...) {
          run->failure = std::current_exception();
          run->stop = true;
        }
      });
    };
  }
  auto pages =
      runInBackground(scheduler, [form = std::move(form), jobs = std::move(jobs), label, shopName = settings.shopName,
                                  hooks] { return render(form, jobs, label, shopName, hooks); });
  return finishTags(std::move(pages), run, job, watch);
}

}  // namespace tamberlo
