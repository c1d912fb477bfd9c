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

// A tag's page: the label in points, laid out inside the margin, on a page
// the writer sizes in whole points, which is what the printers rasterise.
struct TagPage {
  QSizeF label;
  QSizeF page;
  double margin = 0;
  int dpi = 203;

  static TagPage of(const PriceTagFormConfig& form, const PriceTagLabel& label) {
    const auto [widthMm, heightMm] = PriceTagPdf::sizeMm(label);
    return sized(form, widthMm, heightMm, label.dpi);
  }
  static TagPage sized(const PriceTagFormConfig& form, double widthMm, double heightMm, int dpi) {
    return {QSizeF(widthMm, heightMm) * kPointsPerMm, exactPageSize(widthMm, heightMm).sizePoints().toSizeF(),
            pageMarginMm(form) * kPointsPerMm, dpi};
  }
  QSizeF content() const { return label - QSizeF(2 * margin, 2 * margin); }
  TagDotGrid dots(PriceTagRotation rotation) const { return tagDotGrid(page, dpi, rotation); }
};

// Moves the painter into the margin and turns it clockwise, so that a box
// of the tag's size drawn from the origin fills the content area.
void turnOnPage(QPainter& painter, PriceTagRotation rotation, const QSizeF& content, double margin) {
  painter.translate(margin, margin);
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

// The modules of the barcode a tag shows; none without one.
std::vector<bool> shownBarcode(const PriceTagFormConfig& form, const Product& product) {
  const std::string code = firstBarcode(product);
  if (code.empty() || !form.isVisible(PriceTagField::barcode)) return {};
  return tagBarcode(code, form.freeLayout || form.layout == PriceTagLayoutStyle::hotSale);
}

bool barsFit(const PriceTagFormConfig& form, std::size_t modules, const TagPage& page, PriceTagRotation rotation) {
  const QSizeF content = page.content();
  const double tagWidth = swapsAxes(rotation) ? content.height() : content.width();
  return barcodeRoom(form, tagWidth) >= scannableBarsWidth(modules, page.dots(rotation));
}

// A quarter turn that leaves the barcode too narrow for two dots a module,
// where the upright tag has room for them, gives way to the upright tag.
PriceTagRotation scannableRotation(const PriceTagFormConfig& form, std::size_t modules, const TagPage& page) {
  if (!swapsAxes(form.rotation) || modules == 0) return form.rotation;
  const bool turnedFits = barsFit(form, modules, page, form.rotation);
  return !turnedFits && barsFit(form, modules, page, PriceTagRotation::degree0) ? PriceTagRotation::degree0
                                                                                : form.rotation;
}

void drawTag(QPainter& painter, const TagPage& page, PriceTagRotation rotation, const PriceTagContent& tag) {
  const QSizeF content = page.content();
  const bool swap = swapsAxes(rotation);
  const QRectF box(0, 0, swap ? content.height() : content.width(), swap ? content.width() : content.height());
  painter.save();
  turnOnPage(painter, rotation, content, page.margin);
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
void drawLabel(QPainter& painter, const TagPage& page, const PriceTagFormConfig& form, const Product& product,
               const std::string& shop, double widthMm, double heightMm) {
  const PriceTagRotation rotation = scannableRotation(form, shownBarcode(form, product).size(), page);
  const bool swap = swapsAxes(rotation);
  drawTag(painter, page, rotation,
          {form, product, shop, swap ? heightMm : widthMm, swap ? widthMm : heightMm, page.dots(rotation)});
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

std::vector<std::string> PriceTagPdf::unscannableProducts(const PriceTagFormConfig& form,
                                                          const std::vector<PriceTagJob>& jobs,
                                                          const PriceTagLabel& label) {
  const TagPage page = TagPage::of(form, label);
  std::vector<std::string> names;
  for (const PriceTagJob& job : jobs) {
    std::size_t modules = 0;
    try {
      modules = shownBarcode(form, job.product).size();
    } catch (const InvalidArgumentError&) {
      // Text no symbol holds prints no code at all.
      names.push_back(job.product.name);
      continue;
    }
    if (modules > 0 && !barsFit(form, modules, page, scannableRotation(form, modules, page))) {
      names.push_back(job.product.name);
    }
  }
  return names;
}

PriceTagPdf::Bytes PriceTagPdf::render(const PriceTagFormConfig& form, const std::vector<PriceTagJob>& jobs,
                                       const PriceTagLabel& label, const std::string& shopName, const Hooks& hooks) {
  requireLabelSize(label);
  const TagPage page = TagPage::of(form, label);
  // No margins for the writer, which would round them to whole points: the
  // tag moves into its margin itself, so the painter's device starts at the
  // page's corner, where the printers' dot grid starts.
  const auto [widthMm, heightMm] = sizeMm(label);
  PdfDocument document(exactPageSize(widthMm, heightMm), QMarginsF());
  const std::string shop = tagShopName(shopName);
  bool first = true;
  for (const PriceTagJob& job : jobs) {
    const int copies = std::clamp(job.copies, 1, 99);
    for (int copy = 0; copy < copies; ++copy) {
      if (hooks.stopRequested && hooks.stopRequested()) throw StickerPrintCancelled();
      if (!first) document.newPage();
      first = false;
      drawLabel(document.painter(), page, form, job.product, shop, widthMm, heightMm);
      if (hooks.pageDone) hooks.pageDone();
    }
  }
  return document.finish();
}

void PriceTagPdf::drawPage(QPainter& painter, const PriceTagFormConfig& form, const Product& product,
                           const std::string& shopName, double widthMm, double heightMm, int dpi) {
  painter.save();
  drawLabel(painter, TagPage::sized(form, widthMm, heightMm, dpi), form, product, tagShopName(shopName), widthMm,
            heightMm);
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
