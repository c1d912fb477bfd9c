/*
 * Follows a scan from raw input to the till's decision: which object sees a key, which characters
 * count as scanned, what a key does in the present state, and which decoded barcode is used. The
 * key filter and the duplicate guard are handed the time as an argument, so their half-second
 * limits are tested to the microsecond without waiting. The key table and the text rules keep no
 * state and are checked row by row. The last test draws a real barcode and QR code and decodes the
 * pictures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "features/till/scan/till_key_filter.hpp"
#include "features/till/scan/till_scan_duplicate_guard.hpp"
#include "features/till/scan/till_scan_keys.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/print/code128_png.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/scan/till_scan_decoder.hpp"

namespace tamberlo {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(TillKeyFilterTest, RecentMeansUnderHalfASecondUntilForgotten) {
  testing::testApplication();
  TillKeyFilter keys;
  // Before the first mark nothing counts as recent, not even at time 0.
  EXPECT_FALSE(keys.recentlyScanned(microseconds(0)));
  keys.markWedge(microseconds(1000000));
  // The window runs from the mark at 1000000 up to, but not including, 1500000.
  EXPECT_TRUE(keys.recentlyScanned(microseconds(1499999)));
  EXPECT_FALSE(keys.recentlyScanned(microseconds(1500000)));
  // Enter opens payment only when both flags are true and no scan is recent, so the Enter a
  // scanner sends after its digits does not start a payment.
  EXPECT_FALSE(keys.shouldOpenPayOnEnter(true, true, microseconds(1499999)));
  EXPECT_TRUE(keys.shouldOpenPayOnEnter(true, true, microseconds(1500000)));
  EXPECT_FALSE(keys.shouldOpenPayOnEnter(false, true, microseconds(1500000)));
  EXPECT_FALSE(keys.shouldOpenPayOnEnter(true, false, microseconds(1500000)));
  // The second kind of mark opens the window as well: 2400000 is 400 ms after it.
  keys.markScan(microseconds(2000000));
  EXPECT_TRUE(keys.recentlyScanned(microseconds(2400000)));
  keys.forgetScans();
  EXPECT_FALSE(keys.recentlyScanned(microseconds(2400000)));
}

// Takers see a key latest first; a consumed key goes no further, and a
// released or destroyed taker sees none.
TEST(TillKeyFilterTest, TheLatestTakerSeesTheKeyFirst) {
  testing::testApplication();
  TillKeyFilter keys;
  QWidget target;
  std::vector<std::string> seen;
  QObject page;
  auto sheet = std::make_unique<QObject>();
  bool sheetConsumes = true;
  // The page takes keys first and consumes all it sees, so it gets a key only when the later taker
  // lets it through or is gone.
  keys.take(&page, [&](QObject*, QKeyEvent* key) {
    seen.push_back(key->type() == QEvent::KeyPress ? "page press" : "page release");
    return true;
  });
  keys.take(sheet.get(), [&](QObject* watched, QKeyEvent*) {
    EXPECT_EQ(watched, &target);
    seen.push_back("sheet");
    return sheetConsumes;
  });
  auto send = [&](QEvent::Type type) {
    QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, "a");
    return QApplication::sendEvent(&target, &key);
  };
  // The sheet consumes this press, so the page stays silent. The release that follows reaches
  // both, because the sheet no longer consumes.
  send(QEvent::KeyPress);
  sheetConsumes = false;
  send(QEvent::KeyRelease);
  // With the sheet released, the next press goes straight to the page.
  keys.release(sheet.get());
  send(QEvent::KeyPress);
  keys.take(sheet.get(), [&](QObject*, QKeyEvent*) {
    seen.push_back("sheet again");
    return true;
  });
  // Destroyed without a release: the filter must drop the taker by itself, so "sheet again" never
  // appears in the list.
  sheet.reset();
  send(QEvent::KeyPress);
  EXPECT_EQ(seen, (std::vector<std::string>{"sheet", "sheet", "page release", "page press", "page press"}));
  // Other events pass untouched.
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&target, &click);
  EXPECT_EQ(seen.size(), 5u);
}

TEST(TillScanDuplicateGuardTest, RefusedDuplicatesDoNotExtendTheWindow) {
  TillScanDuplicateGuard guard;
  // Blank text is refused although nothing was scanned before it.
  EXPECT_FALSE(guard.accept("   ", microseconds(0)));
  // Every 400 ms: accepted every second time.
  std::vector<bool> accepted;
  // The times are 0, 400, 800, 1200 and 1600 ms. 400 is refused, and 800 is accepted because it is
  // measured from 0. If a refusal restarted the window, each later scan would be only 400 ms old
  // and refused too.
  for (int i = 0; i < 5; ++i) accepted.push_back(guard.accept(" 885 ", milliseconds(400 * i)));
  EXPECT_EQ(accepted, (std::vector<bool>{true, false, true, false, true}));
  // Only 100 ms after the last accepted scan, but a different code, so it passes.
  EXPECT_TRUE(guard.accept("999", milliseconds(1700)));
  // 499999 microseconds after 1700 ms is still a duplicate; one microsecond more is not.
  EXPECT_FALSE(guard.accept("999", microseconds(2199999)));
  EXPECT_TRUE(guard.accept("999", microseconds(2200000)));
}

TEST(TillKeyTableTest, KeysInTheTablesOrder) {
  // Fields not named keep their defaults, so each set of facts states only what differs from an
  // empty till.
  const TillKeyFacts empty{};
  TillKeyFacts lines{.cartHasLines = true};
  TillKeyFacts query{.cartHasLines = true, .queryEmpty = false, .trimmedQueryEmpty = false, .wedge = "-"};
  // A query of spaces is not empty but trims to nothing, so Enter opens payment instead of
  // submitting a search.
  TillKeyFacts spaces{.cartHasLines = true, .queryEmpty = false, .trimmedQueryEmpty = true};
  TillKeyFacts recent{.cartHasLines = true, .recentlyScanned = true};
  TillKeyFacts typing{
      .cartHasLines = true, .queryEmpty = false, .trimmedQueryEmpty = false, .typingMode = true, .wedge = "-"};
  TillKeyFacts focused{.cartHasLines = true, .searchFocused = true};
  TillKeyFacts emptyWedge{.wedge = "x"};
  struct Case {
    TillKey key;
    TillKeyFacts facts;
    TillKeyAction action;
  };
  // The same key changes with the facts. Minus lowers the quantity when the cart has lines, joins
  // the query when one has been started, and passes on to the field in typing mode. Enter after a
  // recent scan does nothing, and Delete is left to the search field while that has the focus.
  const Case cases[] = {
      {TillKey::f9, empty, TillKeyAction::pass},        {TillKey::f9, emptyWedge, TillKeyAction::wedge},
      {TillKey::f8, lines, TillKeyAction::openPay},     {TillKey::enter, query, TillKeyAction::submit},
      {TillKey::enter, lines, TillKeyAction::openPay},  {TillKey::enter, recent, TillKeyAction::nothing},
      {TillKey::enter, spaces, TillKeyAction::openPay}, {TillKey::enter, empty, TillKeyAction::nothing},
      {TillKey::f3, empty, TillKeyAction::searchTap},   {TillKey::f4, empty, TillKeyAction::pass},
      {TillKey::f4, lines, TillKeyAction::hold},        {TillKey::f6, empty, TillKeyAction::showHeld},
      {TillKey::f1, empty, TillKeyAction::calculator},  {TillKey::escape, typing, TillKeyAction::clearQuery},
      {TillKey::del, lines, TillKeyAction::removeLast}, {TillKey::del, focused, TillKeyAction::pass},
      {TillKey::plus, lines, TillKeyAction::bumpUp},    {TillKey::minus, lines, TillKeyAction::bumpDown},
      {TillKey::minus, query, TillKeyAction::wedge},    {TillKey::minus, typing, TillKeyAction::pass},
      {TillKey::other, empty, TillKeyAction::pass},
  };
  for (const auto& c : cases) {
    // All rows fail on the same line, so the key's number is added to the message to tell them
    // apart.
    SCOPED_TRACE(static_cast<int>(c.key));
    EXPECT_EQ(decideTillKey(c.key, c.facts), c.action);
  }
}

// The first argument is the key's text and the second its label, which is used when the text is
// empty or, as for \x01, a control character. Carriage return gives nothing even with a label, and
// a label that is itself a control character is refused as well.
TEST(TillKeyTableTest, WedgeCharacters) {
  EXPECT_EQ(tillWedgeChar("5", u'5'), "5");
  EXPECT_EQ(tillWedgeChar("ก", std::nullopt), "ก");
  EXPECT_EQ(tillWedgeChar("\r", u'\r'), std::nullopt);
  EXPECT_EQ(tillWedgeChar("\t", std::nullopt), std::nullopt);
  // A control character falls back to the key's label.
  EXPECT_EQ(tillWedgeChar("\x01", u'A'), "A");
  EXPECT_EQ(tillWedgeChar("", u'~'), "~");
  EXPECT_EQ(tillWedgeChar("", u'\x7f'), std::nullopt);
  // Delete's DEL is a named key's, not a character.
  EXPECT_EQ(tillWedgeChar("\x7f", std::nullopt), std::nullopt);
  EXPECT_EQ(tillWedgeChar("", std::nullopt), std::nullopt);
  // Esc's character never enters the query.
  EXPECT_EQ(tillWedgeChar("\x1b", std::nullopt), std::nullopt);
}

// What the till and the pay sheet take as a scanner's character.
TEST(TillKeyTableTest, ScanCharactersArePrintable) {
  for (const char* text : {"5", "A", "-", " ", "ก", "๑"}) EXPECT_TRUE(isScanCharacter(text)) << text;
  // The last two show that the test goes beyond single ASCII bytes: a control character encoded in
  // two bytes, and a letter followed by a control character, which spoils the whole text.
  for (const char* text : {"", "\x1b", "\x01", "\r", "\n", "\t", "\x7f", "\xc2\x85", "a\x1b"}) {
    // Prints the first byte as a number, since these characters would not be visible in the
    // message.
    EXPECT_FALSE(isScanCharacter(text)) << int(text[0]);
  }
}

TEST(TillScanDecoderTest, TheFirstNonQrTextTrimmedWins) {
  // The QR code comes first and is passed over; the barcode loses its surrounding spaces.
  EXPECT_EQ(firstUsableBarcode({{"QRCode", "https://x"}, {"EAN-13", " 8850001000011 "}}), "8850001000011");
  // Text of spaces only and a missing text are both unusable, and with nothing else left there is
  // no result.
  EXPECT_EQ(firstUsableBarcode({{"EAN-13", "   "}, {"Code128", std::nullopt}}), std::nullopt);
  EXPECT_EQ(firstUsableBarcode({{"EAN-13", "   "}, {"Code128", "A1"}}), "A1");
  EXPECT_EQ(firstUsableBarcode({}), std::nullopt);
}

TEST(TillScanDecoderTest, ReadsAPrintedBarcodeInsideTheWindowAndDropsQr) {
  testing::testApplication();
  const auto png = code128ToPng("8850001000011", 120, 40, 600);
  QImage barcode;
  ASSERT_TRUE(barcode.loadFromData(png.data(), int(png.size()), "PNG"));
  QImage frame(900, 700, QImage::Format_RGB32);
  frame.fill(Qt::white);
  const QRectF window = tillScanWindow(frame.width(), frame.height());
  {
    // The painter's block ends before the frame is decoded, so drawing is finished when the pixels
    // are read.
    QPainter p(&frame);
    p.drawImage(QPointF(window.center().x() - barcode.width() / 2.0, window.center().y() - barcode.height() / 2.0),
                barcode);
  }
  const auto found = decodeBarcodes(frame, window.toRect());
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(firstUsableBarcode(found), "8850001000011");
  // Outside the window nothing is read.
  EXPECT_TRUE(decodeBarcodes(frame, QRect(0, 0, 100, 100)).empty());

  const auto qrPng = PromptPayQr::toPng("https://example.test/m/0812223333", 400);
  QImage qr;
  ASSERT_TRUE(qr.loadFromData(qrPng.data(), int(qrPng.size()), "PNG"));
  // With no window given, the QR picture is decoded without choosing an area.
  const auto qrFound = decodeBarcodes(qr);
  ASSERT_FALSE(qrFound.empty());
  EXPECT_TRUE(qrFound.front().isQrCode());
  // The code was read, so the empty result comes from the choice of text and not from a failed
  // decode.
  EXPECT_EQ(firstUsableBarcode(qrFound), std::nullopt);
  // For a frame of 1000 by 800 the window is centred across, (1000 - 720) / 2 = 140, but its
  // middle lies at 336, above the frame's middle of 400.
  EXPECT_EQ(tillScanWindow(1000, 800), QRectF(140, 336 - 210, 720, 420));
}

}  // namespace
}  // namespace tamberlo
