/*
 * Follows price tags from a form, products and a label size to PDF pages, and from there to a
 * barcode reader, a label printer and a save dialog. Most tests call render() through tagsOf() and
 * get the bytes at once; those about progress, stopping and sharing use the future-based calls and
 * advance the loop until they finish. Barcodes are read from pages rasterised through the label
 * printers' own page source, while sizes, texts and fonts are taken from the PDF. The same sample
 * product serves throughout, varied by barcode and prices.
 */
#include "services/print/price_tags/price_tag_pdf.hpp"

#include <gtest/gtest.h>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "services/print/pdf/pdf_page_sequence.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "services/print/stickers/sticker_command_encoder.hpp"
#include "tests/services/print/future_failure.hpp"
#include "tests/services/print/label_listener.hpp"
#include "tests/services/print/label_pdf.hpp"
#include "tests/services/print/sticker_stream_decoder.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/qr_reader.hpp"
#include "tests/support/scripted_file_dialogs.hpp"
#include "tests/support/widget_harness.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using TagBytes = std::vector<std::uint8_t>;
// PDF sizes are in points, 72 to the inch of 25.4 mm.
constexpr double kTagPointsPerMm = 72 / 25.4;

// A promo of 0 also switches the promotion off, and an empty barcode leaves the product without
// any, which gives a tag with no bars.
Product tagProduct(const std::string& barcode, double price = 99, double promo = 0) {
  Product product;
  product.id = "p_tag";
  product.name = "น้ำดื่มตราช้าง 600 มล.";
  product.price = price;
  product.promoPrice = promo;
  product.enablePromo = promo > 0;
  product.unit = "ขวด";
  product.categoryName = "เครื่องดื่ม";
  if (!barcode.empty()) product.barcodes = {barcode};
  return product;
}

ShopSettings tagShop(const std::string& name = "ร้านสมใจการค้า") {
  ShopSettings shop;
  shop.shopName = name;
  return shop;
}

PriceTagFormConfig formOf(PriceTagLayoutStyle style, bool free = false,
                          PriceTagRotation rotation = PriceTagRotation::degree0) {
  PriceTagFormConfig form;
  form.layout = style;
  form.freeLayout = free;
  form.rotation = rotation;
  return form;
}

// Draws in the calling thread, without a loop or a job, so an error is thrown here and not kept in
// a future.
TagBytes tagsOf(const PriceTagFormConfig& form, std::vector<PriceTagJob> jobs, PriceTagLabel label = {},
                const ShopSettings& shop = tagShop()) {
  return PriceTagPdf::render(form, jobs, label, shop.shopName);
}

// Every page as the label printers rasterise it.
std::vector<QImage> tagPages(const TagBytes& pdf, int dpi) {
  // Pulls one page at a time until the sequence answers with no page. A failure or timeout drops
  // the pages already read and returns an empty list, so callers check the number of pages before
  // they use one.
  ManualScheduler loop;
  PdfPageSequence<QImage> pages(loop, std::make_shared<QtPdfPageSource>(), pdf, dpi,
                                [](const QImage& page) { return page; });
  std::vector<QImage> out;
  while (true) {
    auto next = pages.next();
    if (!loop.runUntil([&] { return next.isDone(); }) || next.hasError()) return {};
    const auto page = next.get();
    if (!page) return out;
    out.push_back(*page);
  }
}

// A job that expects labels 1 to n. The number is independent of what a build is given, so a test
// can make the two disagree.
std::shared_ptr<StickerPrintJob> tagJob(int labels) {
  std::vector<StickerPrintLabel> all;
  for (int i = 1; i <= labels; ++i) all.push_back({"น้ำดื่ม", i, labels});
  return std::make_shared<StickerPrintJob>(StickerPrintCountKind::transferred, all, "50×30 มม.");
}

// The page keeps the label's width and height under a turn of 90 or 270 degrees; only the drawing
// on it turns, since the stock in the printer does not.
TEST(PriceTagPdfTest, PagesAreTheLabelSizeWhateverTheTurn) {
  testing::testApplication();
  struct Case {
    PriceTagLabel label;
    PriceTagRotation rotation;
    double widthMm, heightMm;
  };
  using S = StickerLabelSize;
  using R = PriceTagRotation;
  const std::vector<Case> cases = {
      {{S::mm40x30}, R::degree0, 40, 30},        {{S::mm50x30}, R::degree0, 50, 30},
      {{S::mm60x40}, R::degree0, 60, 40},        {{S::mm100x50}, R::degree0, 100, 50},
      {{S::custom, 70, 45}, R::degree0, 70, 45}, {{S::custom, 20, 120}, R::degree0, 20, 120},
      {{S::mm50x30}, R::degree90, 50, 30},       {{S::mm60x40}, R::degree270, 60, 40},
  };
  for (const auto& c : cases) {
    // Two copies, so the size is checked on a page that was added as well as on the first.
    const auto pdf =
        tagsOf(formOf(PriceTagLayoutStyle::standard, false, c.rotation), {{tagProduct("SKU-1"), 2}}, c.label);
    const auto sizes = testing::pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2u);
    for (const auto& size : sizes) {
      // Qt writes whole points.
      EXPECT_NEAR(size.width(), c.widthMm * kTagPointsPerMm, 0.6) << c.widthMm;
      EXPECT_NEAR(size.height(), c.heightMm * kTagPointsPerMm, 0.6) << c.heightMm;
    }
  }
  // A custom width of 10 is raised to the minimum of 20. build() treats the same label differently
  // and refuses it, as the test of refusals shows.
  const auto sized = PriceTagPdf::sizeMm({S::custom, 10, 30});
  EXPECT_EQ(sized, std::make_pair(20.0, 30.0)) << "width before height, clamped";
}

TEST(PriceTagPdfTest, CopiesAreClampedAndEveryPageCountedInOrder) {
  testing::testApplication();
  const PriceTagFormConfig form = formOf(PriceTagLayoutStyle::compact);
  // Zero copies still give one page.
  EXPECT_EQ(testing::pdfInfo(tagsOf(form, {{tagProduct("SKU-1"), 0}})).pages, 1);
  ManualScheduler loop;
  // 150 copies are cut to 99, and with the 2 of the second product that makes 101 pages, the
  // number this job expects.
  auto job = tagJob(99 + 2);
  std::vector<int> counts;
  const Subscription watch = job->listen([&] { counts.push_back(job->prepared()); });
  auto built =
      PriceTagPdf::build(loop, form, {{tagProduct("SKU-1"), 150}, {tagProduct("SKU-2"), 2}}, {}, tagShop(), job);
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  ASSERT_FALSE(built.hasError()) << testing::futureFailure(built);
  EXPECT_EQ(testing::pdfInfo(built.get()).pages, 101);
  ASSERT_EQ(counts.size(), 101u);
  // The counts must run 1, 2, 3 up to 101, so each page is reported once, with no gap and no
  // repeat.
  for (int i = 0; i < 101; ++i) EXPECT_EQ(counts[i], i + 1);
}

TEST(PriceTagPdfTest, StopsAndRefusalsEndTheBuild) {
  testing::testApplication();
  ManualScheduler loop;
  {
    auto job = tagJob(40);
    const Subscription watch = job->listen([&] {
      // The stop comes from inside the progress callback, while 38 of the 40 pages are still to be
      // drawn.
      if (job->prepared() == 2) job->requestStop();
    });
    auto built = PriceTagPdf::build(loop, formOf(PriceTagLayoutStyle::standard), {{tagProduct("SKU-1"), 40}}, {},
                                    tagShop(), job);
    ASSERT_TRUE(testing::advanceUntilDone(loop, built));
    EXPECT_THROW(built.get(), StickerPrintCancelled);
    EXPECT_EQ(job->prepared(), 2) << "no count after the stop";
  }
  {
    auto job = tagJob(3);
    // Stopped before the build begins: the returned future must already be done, without the loop
    // being advanced.
    job->requestStop();
    auto built =
        PriceTagPdf::build(loop, formOf(PriceTagLayoutStyle::standard), {{tagProduct("SKU-1"), 3}}, {}, tagShop(), job);
    ASSERT_TRUE(built.isDone()) << "a stop before the start needs no worker";
    EXPECT_THROW(built.get(), StickerPrintCancelled);
  }
  {
    // The job expects 2 labels but the build is asked for 3. The third page must fail the build
    // with its own message and leave the count at 2.
    auto job = tagJob(2);
    auto built =
        PriceTagPdf::build(loop, formOf(PriceTagLayoutStyle::standard), {{tagProduct("SKU-1"), 3}}, {}, tagShop(), job);
    ASSERT_TRUE(testing::advanceUntilDone(loop, built));
    EXPECT_EQ(testing::futureFailure(built), "จำนวนป้ายในเอกสารเกินงานที่เลือก");
    EXPECT_EQ(job->prepared(), 2);
  }
  // The height of 30 is within its range, so the width of 10 alone causes the refusal.
  auto tooSmall = PriceTagPdf::build(loop, formOf(PriceTagLayoutStyle::standard), {{tagProduct("SKU-1"), 1}},
                                     {StickerLabelSize::custom, 10, 30}, tagShop());
  ASSERT_TRUE(tooSmall.isDone()) << "the size is checked before anything is drawn";
  EXPECT_THROW(tooSmall.get(), StateError);
  EXPECT_EQ(testing::futureFailure(tooSmall), "ขนาดป้ายกำหนดเองไม่ถูกต้อง · กว้าง 20–150 มม. สูง 15–120 มม.");
}

// Looks for prices in the text of the PDF. Most rows use the barcode SKU-1, whose text holds
// neither 99 nor 79 and so cannot be mistaken for a price.
TEST(PriceTagPdfTest, PricesShopNameAndStruckRegularPrice) {
  testing::testApplication();
  struct Case {
    const char* what;
    PriceTagFormConfig form;
    Product product;
    std::vector<std::string> present, absent;
  };
  PriceTagFormConfig noSign = formOf(PriceTagLayoutStyle::standard);
  noSign.showBahtSign = false;
  PriceTagFormConfig freeNoSign = formOf(PriceTagLayoutStyle::standard, true);
  freeNoSign.showBahtSign = false;
  // With a promotion below the price both numbers are printed, but a promotion of 120 on a price
  // of 99 is shown alone. Hot sale prints a whole 1500 without a separator, while 1500.5 becomes
  // 1,500.5.
  const std::vector<Case> cases = {
      {"offer",
       formOf(PriceTagLayoutStyle::standard),
       tagProduct("SKU-1", 99, 79),
       {"฿99", "฿79", "ร้านสมใจการค้า", "/ ขวด"},
       {}},
      {"offer without sign", noSign, tagProduct("SKU-1", 1250.5, 79), {"1,250.5", "79"}, {"฿"}},
      {"no promo price", formOf(PriceTagLayoutStyle::priceFocus), tagProduct("SKU-1", 99, 0), {"฿99"}, {"79"}},
      {"promo above price", formOf(PriceTagLayoutStyle::compact), tagProduct("SKU-1", 99, 120), {"฿120"}, {"99"}},
      {"hot sale whole",
       formOf(PriceTagLayoutStyle::hotSale),
       tagProduct("8850999320014", 1500),
       {"฿1500", "ขวด"},
       {"1,500"}},
      {"hot sale fraction", formOf(PriceTagLayoutStyle::hotSale), tagProduct("SKU-1", 1500.5), {"฿1,500.5"}, {}},
      {"free offer", freeNoSign, tagProduct("SKU-1", 99, 79), {"99", "79", "ร้านสมใจการค้า"}, {"฿"}},
  };
  for (const auto& c : cases) {
    const std::string text = testing::pdfText(tagsOf(c.form, {{c.product, 1}}, {StickerLabelSize::mm60x40}));
    for (const auto& wanted : c.present)
      EXPECT_GE(testing::occurrences(text, wanted), 1) << c.what << ": " << wanted << "\n" << text;
    for (const auto& unwanted : c.absent)
      EXPECT_EQ(testing::occurrences(text, unwanted), 0) << c.what << ": " << unwanted << "\n" << text;
  }
  // A blank shop name is replaced by the generic word for a shop.
  const std::string blank = testing::pdfText(
      tagsOf(formOf(PriceTagLayoutStyle::standard), {{tagProduct(""), 1}}, {StickerLabelSize::mm60x40}, tagShop("  ")));
  EXPECT_GE(testing::occurrences(blank, "ร้านค้า"), 1);
  for (const auto& font : testing::pdfFonts(tagsOf(formOf(PriceTagLayoutStyle::hotSale), {{tagProduct("SKU-1"), 1}}))) {
    EXPECT_TRUE(font.starts_with("NotoSans")) << font;
  }
}

// At the label printers' 203 dpi, through the labels' page source, zbar
// reads every family's barcode back as the product's, upright and turned.
TEST(PriceTagPdfTest, BarcodesReadBackAt203DpiInEveryFamilyAndTurn) {
  // The stacked layouts use CODE-128 even for a valid 13-digit number. Hot sale and the free
  // layout choose by content: EAN-13 or EAN-8 when the digits fit, otherwise CODE-128.
  testing::testApplication();
  struct Case {
    const char* what;
    PriceTagFormConfig form;
    std::string barcode;
    std::string symbology;
    PriceTagLabel label{StickerLabelSize::mm60x40};
  };
  std::vector<Case> cases;
  for (const auto rotation : {PriceTagRotation::degree0, PriceTagRotation::degree90}) {
    cases.push_back({"stacked", formOf(PriceTagLayoutStyle::standard, false, rotation), "8850999320014", "CODE-128"});
    cases.push_back({"stacked text", formOf(PriceTagLayoutStyle::compact, false, rotation), "SKU-12345", "CODE-128"});
    const PriceTagLabel hotSaleLabel{StickerLabelSize::mm60x40};
    cases.push_back({"hot sale 13", formOf(PriceTagLayoutStyle::hotSale, false, rotation), "8850999320014", "EAN-13",
                     hotSaleLabel});
    cases.push_back(
        {"hot sale 8", formOf(PriceTagLayoutStyle::hotSale, false, rotation), "88512341", "EAN-8", hotSaleLabel});
    cases.push_back(
        {"hot sale text", formOf(PriceTagLayoutStyle::hotSale, false, rotation), "AB-778", "CODE-128", hotSaleLabel});
    cases.push_back({"free 13", formOf(PriceTagLayoutStyle::standard, true, rotation), "8850999320014", "EAN-13"});
    cases.push_back({"free 8", formOf(PriceTagLayoutStyle::priceFocus, true, rotation), "88512341", "EAN-8"});
    // The first twelve digits give 33 + 3 × 21 = 96, so the check digit must be 4. With a 5 at the
    // end the number is not an EAN-13 and has to fall back to CODE-128 to be printed unchanged.
    cases.push_back(
        {"free bad check", formOf(PriceTagLayoutStyle::standard, true, rotation), "8850999320015", "CODE-128"});
  }
  for (const auto& c : cases) {
    const auto pdf = tagsOf(c.form, {{tagProduct(c.barcode), 1}}, c.label);
    const auto pages = tagPages(pdf, 203);
    ASSERT_EQ(pages.size(), 1u) << c.what;
    // The list must hold exactly one code, with both the expected type and the product's number.
    const auto read = testing::readBarcodes(pages[0]);
    EXPECT_EQ(read, (std::vector<testing::ReadBarcode>{{c.symbology, c.barcode}}))
        << c.what << " at " << degrees(c.form.rotation);
  }
  const auto none = tagPages(tagsOf(formOf(PriceTagLayoutStyle::hotSale), {{tagProduct(""), 1}}), 203);
  // Asserted first because a failed rasterisation also gives no barcodes; here the page has to
  // exist and merely carry no bars.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(testing::readBarcodes(none[0]).empty());
}

// Rasterised at the printer's own resolution, every layout on every label
// size, upright and turned, keeps modules of whole dots that zbar reads.
TEST(PriceTagPdfTest, EveryLayoutScansOnEveryLabelAtThePrintersDpi) {
  // Six layouts on four sizes in four turns at two resolutions make 192 single-page documents, all
  // with the same number, so only the layout decides the type of code.
  testing::testApplication();
  struct Layout {
    const char* what;
    PriceTagFormConfig form;
    std::string symbology;
  };
  const std::vector<Layout> layouts = {
      {"standard", formOf(PriceTagLayoutStyle::standard), "CODE-128"},
      {"price focus", formOf(PriceTagLayoutStyle::priceFocus), "CODE-128"},
      {"compact", formOf(PriceTagLayoutStyle::compact), "CODE-128"},
      {"hot sale", formOf(PriceTagLayoutStyle::hotSale), "EAN-13"},
      {"free", formOf(PriceTagLayoutStyle::standard, true), "EAN-13"},
      {"free hot sale", formOf(PriceTagLayoutStyle::hotSale, true), "EAN-13"},
  };
  const std::string barcode = "8850999320014";
  for (const auto& layout : layouts) {
    for (const auto size : {StickerLabelSize::mm40x30, StickerLabelSize::mm50x30, StickerLabelSize::mm60x40,
                            StickerLabelSize::mm100x50}) {
      for (const auto rotation : {PriceTagRotation::degree0, PriceTagRotation::degree90, PriceTagRotation::degree180,
                                  PriceTagRotation::degree270}) {
        for (const int dpi : {203, 300}) {
          PriceTagFormConfig form = layout.form;
          form.rotation = rotation;
          PriceTagLabel label{size};
          // The tag is drawn for the same resolution at which it is rasterised below. Bars sized
          // for another dpi would fall between dots and come out with uneven widths.
          label.dpi = dpi;
          const auto pages = tagPages(tagsOf(form, {{tagProduct(barcode), 1}}, label), dpi);
          ASSERT_EQ(pages.size(), 1u);
          EXPECT_EQ(testing::readBarcodes(pages[0]), (std::vector<testing::ReadBarcode>{{layout.symbology, barcode}}))
              << layout.what << " on " << toName(size) << " at " << degrees(rotation) << "° and " << dpi << " dpi";
        }
      }
    }
  }
}

// Sends a test tag over a local connection, decodes the received commands back into dots, and
// compares them with the page rasterised directly from the same PDF.
TEST(PriceTagPdfTest, TagThroughTheDirectPrinterArrivesAsTheLabel) {
  testing::testApplication();
  testing::LanRig rig;
  testing::LabelListener listener;
  const auto pdf = tagsOf(formOf(PriceTagLayoutStyle::standard), {PriceTagPdf::testLabel()});
  const auto expected = testing::renderedLabelPages(rig.loop, pdf, 203);
  ASSERT_EQ(expected.size(), 1u);
  StickerPrinterConfig config;
  config.labelSize = StickerLabelSize::mm50x30;
  config.language = StickerPrinterLanguage::tspl;
  config.device.enabled = true;
  config.device.linkType = PrinterLinkType::lan;
  config.device.host = "127.0.0.1";
  config.device.port = listener.port();
  const auto run = rig.printer.printPdf(config, pdf, nullptr);
  // Both conditions are needed: the print has to report its end, and the listener must have seen
  // the connection close before its stream can be taken as complete.
  ASSERT_TRUE(testing::settle(rig.loop, [&] { return run.isDone() && listener.closed == 1; }));
  ASSERT_FALSE(run.hasError()) << testing::futureFailure(run);
  ASSERT_EQ(listener.streams.size(), 1u);
  const TagBytes stream(listener.streams[0].begin(), listener.streams[0].end());
  const auto decoded = testing::decodeTspl(stream, 400);
  ASSERT_TRUE(decoded);
  // At 203 dpi a millimetre is about 8 dots, so a 50 × 30 mm label is 400 × 240. The expected page
  // is fitted to that canvas first, because 50 mm is really 399.6 dots and the rasterised page may
  // differ slightly in size.
  EXPECT_EQ(decoded->bytes(), expected[0].fitCanvas(400, 240).bytes());
}

TEST(PriceTagPdfTest, ShareHandsTheDocumentToTheSaveDialog) {
  testing::testApplication();
  ManualScheduler loop;
  testing::ScriptedFileDialogs dialogs;
  auto shared = PriceTagPdf::share(loop, dialogs, formOf(PriceTagLayoutStyle::standard), {{tagProduct("SKU-1"), 2}},
                                   {StickerLabelSize::mm40x30}, tagShop());
  ASSERT_TRUE(testing::advanceUntilDone(loop, shared));
  ASSERT_FALSE(shared.hasError()) << testing::futureFailure(shared);
  EXPECT_EQ(shared.get(), std::optional<std::string>("price-tags.pdf"));
  // Checked before the first entry is read, and again after the cancelled save to show that
  // nothing was added.
  ASSERT_EQ(dialogs.written().size(), 1u);
  EXPECT_EQ(dialogs.written()[0].suggestedName, "price-tags.pdf");
  const std::string& bytes = dialogs.written()[0].bytes;
  EXPECT_EQ(testing::pdfInfo(TagBytes(bytes.begin(), bytes.end())).pages, 2);

  // A cancelled dialog is an ordinary result: the future succeeds with no file name and does not
  // carry an error.
  dialogs.answerSave(testing::ScriptedFileDialogs::Cancel{});
  auto cancelled = PriceTagPdf::share(loop, dialogs, formOf(PriceTagLayoutStyle::standard), {{tagProduct("SKU-1"), 1}},
                                      {}, tagShop());
  ASSERT_TRUE(testing::advanceUntilDone(loop, cancelled));
  EXPECT_EQ(cancelled.get(), std::nullopt);
  EXPECT_EQ(dialogs.written().size(), 1u);
}

// Compares one tag per case with a stored picture. The product has a 13-digit barcode and a
// promotion, so bars and both kinds of price are part of the comparison.
TEST(PriceTagPdfTest, EachFamilyMatchesItsGoldenTag) {
  testing::testApplication();
  struct Case {
    const char* name;
    PriceTagFormConfig form;
    PriceTagLabel label;
  };
  const std::vector<Case> cases = {
      {"standard", formOf(PriceTagLayoutStyle::standard), {StickerLabelSize::mm60x40}},
      // Turned, the 40 mm side still gives the bars two dots a module.
      {"compact_90",
       formOf(PriceTagLayoutStyle::compact, false, PriceTagRotation::degree90),
       {StickerLabelSize::mm60x40}},
      {"hot_sale", formOf(PriceTagLayoutStyle::hotSale), {StickerLabelSize::mm50x30}},
      {"free", formOf(PriceTagLayoutStyle::standard, true), {StickerLabelSize::mm60x40}},
  };
  for (const auto& c : cases) {
    const auto pdf = tagsOf(c.form, {{tagProduct("8850999320014", 99, 79), 1}}, c.label);
    const QImage page = testing::pdfPage(pdf, 1, 300);
    ASSERT_FALSE(page.isNull()) << c.name;
    // Saved before the comparison, so the drawn page is there to look at when the comparison
    // fails.
    testing::saveReviewShot(page, QString("price_tag_%1.png").arg(c.name));
    EXPECT_LT(testing::goldenDifference(page, QString("tests/services/print/golden_price_tag_%1.png").arg(c.name)),
              0.002)
        << c.name;
  }
}

}  // namespace
}  // namespace tamberlo
