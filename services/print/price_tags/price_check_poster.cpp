/*
 * Draws the poster as one column centred down the page: name, title, QR picture, steps and link.
 * render lays out the texts first, since the column's height depends on how they wrap, then walks
 * `top` down the page. build runs the same render on a worker.
 */
#include "services/print/price_tags/price_check_poster.hpp"

#include <QImage>
#include <QPainter>

#include "services/payments/promptpay_qr.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/pdf/pdf_document_parts.hpp"
#include "services/print/pdf/pdf_text.hpp"

namespace tamberlo {
namespace {

constexpr double kPosterMargin = 24;
constexpr double kPosterNameBand = 64;
constexpr double kPosterQrSize = 230;
// Asks for about 3.9 pixels a point, 900 over 230, so the picture is scaled down into its square.
constexpr int kPosterQrPixels = 900;

}  // namespace

PriceCheckPoster::Bytes PriceCheckPoster::render(const std::string& shopName, const std::string& url) {
  const auto png = PromptPayQr::toPng(url, kPosterQrPixels);
  const QImage qr = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
  PdfDocument document(QPageSize(QPageSize::A5), QMarginsF(kPosterMargin, kPosterMargin, kPosterMargin, kPosterMargin));
  const double width = document.contentSize().width();
  const PdfText name(shopName, {20}, width, 2, PdfAlign::center);
  const PdfText title("สแกนเพื่อเช็กราคาสินค้า", {24}, width, std::nullopt, PdfAlign::center);
  const PdfText steps("1. สแกน QR นี้เพื่อเปิดหน้าเช็กราคา\n2. สแกนบาร์โค้ดบนสินค้า", {16}, width, std::nullopt, PdfAlign::center);
  const PdfText link(url, {8}, width, std::nullopt, PdfAlign::center);
  // The fixed parts come to 362, and the three text heights are added. These gaps are repeated in
  // the steps of `top` below, so change both together. A column taller than the page starts at 0
  // and runs over at the foot.
  const double column =
      kPosterNameBand + 12 + title.height() + 20 + kPosterQrSize + 20 + steps.height() + 16 + link.height();
  // Centred down the page, as tall as its content.
  double top = std::max(0.0, (document.contentSize().height() - column) / 2);
  QPainter& painter = document.painter();
  // The name is centred in a fixed band, so the title starts at the same place below it for one
  // line or two: a name 30 high starts 17 down.
  name.draw(painter, 0, top + (kPosterNameBand - name.height()) / 2, width);
  top += kPosterNameBand + 12;
  title.draw(painter, 0, top, width);
  top += title.height() + 20;
  drawContained(painter, qr, QRectF((width - kPosterQrSize) / 2, top, kPosterQrSize, kPosterQrSize));
  top += kPosterQrSize + 20;
  steps.draw(painter, 0, top, width);
  top += steps.height() + 16;
  link.draw(painter, 0, top, width);
  return document.finish();
}

Future<PriceCheckPoster::Bytes> PriceCheckPoster::build(Scheduler& scheduler, std::string shopName, std::string url) {
  return runInBackground(scheduler,
                         [shopName = std::move(shopName), url = std::move(url)] { return render(shopName, url); });
}

}  // namespace tamberlo
