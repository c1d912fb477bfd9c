/*
 * Turns members into a PDF of card-sized pages and can pass it on to a print dialog. The pictures
 * are made one at a time by a chain of futures and gathered as PNGs in member order; only when the
 * last is in are the pages laid out, in one pass. A picture that fails ends the chain, so no
 * document is begun.
 */
#include "services/print/member_cards/member_card_pdf.hpp"

#include <QImage>
#include <algorithm>
#include <memory>

#include "domain/models/members/member_barcode.hpp"
#include "services/print/pdf/pdf_document.hpp"

namespace tamberlo {
namespace {

using CardPngs = std::vector<MemberCardImage::Bytes>;

// The cards one after another, each only once the one before is drawn.
Future<CardPngs> drawCards(std::shared_ptr<std::vector<Member>> members, size_t next, CardPngs drawn,
                           const ShopSettings& settings, MemberCardImage::LinkSource link) {
  // Ends the recursion; an empty member list gets here at once with no pictures.
  if (next == members->size()) return Future<CardPngs>::value(std::move(drawn));
  Member member = (*members)[next];
  const std::string code = MemberBarcode::phoneCode(member.phone);
  // Changes only this copy: the picture is built from the code the phone gives, whatever barcode
  // the record held.
  if (member.barcode != code) member.barcode = code;
  MemberCardImage::Options options;
  if (settings.printLogoOnSlip) options.logoBytes = settings.logoBytes;
  // Behind a pointer because the continuation's captures are const, yet it must append to the list
  // and move it on.
  auto shared = std::make_shared<CardPngs>(std::move(drawn));
  return MemberCardImage::build(member, link, settings.shopName, options)
      .then([members, next, shared, settings, link](const MemberCardImage::Bytes& png) {
        shared->push_back(png);
        return drawCards(members, next + 1, std::move(*shared), settings, link);
      });
}

std::vector<std::uint8_t> cardsDocument(const CardPngs& cards, int copies) {
  PdfDocument document(exactPageSize(MemberCardPdf::kCardWidthMm, MemberCardPdf::kCardHeightMm), QMarginsF());
  const QSizeF page = document.contentSize();
  bool first = true;
  for (const auto& png : cards) {
    QImage image;
    image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
    for (int copy = 0; copy < copies; ++copy) {
      // The document opens on its first page, so only later pages are started here: two members
      // with 2 copies each give 4 pages from 3 calls.
      if (!first) document.newPage();
      first = false;
      // The page has been started by now, so a PNG that cannot be decoded leaves it blank.
      if (image.isNull()) continue;
      const QSizeF fitted = QSizeF(image.size()).scaled(page, Qt::KeepAspectRatio);
      const QRectF target(QPointF((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2), fitted);
      document.painter().setRenderHint(QPainter::SmoothPixmapTransform);
      document.painter().drawImage(target, image);
    }
  }
  return document.finish();
}

}  // namespace

Future<std::vector<std::uint8_t>> MemberCardPdf::build(std::vector<Member> members, const ShopSettings& settings,
                                                       MemberCardImage::LinkSource link, int copies) {
  const int held = std::clamp(copies, 1, kMaxCopies);
  auto list = std::make_shared<std::vector<Member>>(std::move(members));
  return drawCards(list, 0, {}, settings, std::move(link)).then([held](const CardPngs& cards) {
    return cardsDocument(cards, held);
  });
}

Future<void> MemberCardPdf::previewPrint(std::vector<Member> members, const ShopSettings& settings,
                                         MemberCardImage::LinkSource link, PdfPrintDialog& dialog) {
  // Only the address is kept, so the dialog must outlive the returned future.
  PdfPrintDialog* target = &dialog;
  return build(std::move(members), settings, std::move(link)).then([target](const std::vector<std::uint8_t>& pdf) {
    // The dialog's bool is dropped; true and false both complete the future.
    return target->print(pdf, PdfPrintSetup::label("tamberlo-member-card", {kCardWidthMm, kCardHeightMm}))
        .then([](bool) {});
  });
}

}  // namespace tamberlo
