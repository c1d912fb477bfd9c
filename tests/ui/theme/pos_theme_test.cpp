/*
 * Checks the look shared by the whole user interface, from the font files up to drawn pixels. The
 * font tests register the shipped families and shape Thai text down to its glyphs. The theme tests
 * compare the application's palette and fonts with the named colours, then render buttons and
 * inputs off screen and read single pixels back. The logo tests cover the size an image is decoded
 * at and the text drawn when there is no image. Those that draw or ask for fonts call
 * testApplication() first, as Qt needs an application for both.
 */
#include "ui/theme/pos_theme.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>

#include "tests/support/widget_harness.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/images/brand_logo.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

using testing::testApplication;

// The widget is resized and polished before the grab, so the picture has the asked size and the
// style is already applied even though the widget was never shown.
QImage render(QWidget* widget, QSize size) {
  widget->resize(size);
  widget->ensurePolished();
  return widget->grab().toImage();
}

TEST(PosFonts, ShippedFilesRegisterTheThaiAndLatinFamilies) {
  testApplication();
  const int before = static_cast<int>(QFontDatabase::families().size());
  EXPECT_EQ(registerPosFonts(QDir(testing::sourceDir()).filePath("assets")), 4);
  // Not a strict increase: the families may have been registered before this call, and then the
  // count stays the same.
  EXPECT_GE(static_cast<int>(QFontDatabase::families().size()), before);
  EXPECT_TRUE(QFontDatabase::families().contains("Noto Sans Thai"));
  EXPECT_TRUE(QFontDatabase::families().contains("Noto Sans"));
  // A folder that doesn't exist registers nothing and is answered with 0 rather than a failure.
  EXPECT_EQ(registerPosFonts("/nonexistent"), 0);
}

TEST(PosFonts, ThaiTextResolvesToGlyphsOfTheThaiFamily) {
  testApplication();
  const QFont font = posFont(16);
  EXPECT_EQ(font.families().first(), "Noto Sans Thai");
  // QRawFont is one physical font without fallback, so the checks below can't be met by glyphs
  // borrowed from another family.
  const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Any);
  ASSERT_TRUE(raw.isValid());
  EXPECT_EQ(raw.familyName(), "Noto Sans Thai");
  // Consonants, vowels above and below, and tone marks: no missing glyphs.
  const QString thai = QStringLiteral("ครอบรูปไม่สำเร็จ กรุณาลองใหม่ เลิกทำ ปิดแจ้งเตือน ผู้ใช้ ญี่ปุ่น ฤๅษี");
  // Going through UCS-4 gives whole code points, and each vowel or tone mark is looked up on its
  // own, not as part of a cluster.
  for (char32_t c : thai.toUcs4()) {
    if (c == ' ') continue;
    EXPECT_TRUE(raw.supportsCharacter(c)) << std::hex << static_cast<uint32_t>(c);
  }
}

// Shapes text with the theme's font: every glyph from the Thai family, none
// missing, and the tone mark of "ก่" drawn above its consonant.
TEST(PosFonts, ThaiIsShapedWithMarksAboveTheConsonant) {
  testApplication();
  QTextLayout layout(QStringLiteral("ก่"), posFont(40));
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  // A glyph run holds glyphs of one font, so a second run would mean that part of the text fell
  // back to another family.
  ASSERT_EQ(runs.size(), 1);
  const QGlyphRun& run = runs.first();
  EXPECT_EQ(run.rawFont().familyName(), "Noto Sans Thai");
  // One glyph for the consonant and one for the tone mark, in that order; the rectangles below
  // depend on it.
  ASSERT_EQ(run.glyphIndexes().size(), 2);
  for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << "no missing-glyph box";
  // Glyph rectangles are relative to the glyph's own origin, so each is moved by its position in
  // the run before the two are compared.
  const QRectF base = run.rawFont().boundingRect(run.glyphIndexes()[0]).translated(run.positions()[0]);
  const QRectF mark = run.rawFont().boundingRect(run.glyphIndexes()[1]).translated(run.positions()[1]);
  // y grows downwards, so a mark above the consonant has its bottom at or before the consonant's
  // top; one pixel of overlap is allowed.
  EXPECT_LE(mark.bottom(), base.top() + 1) << "the tone mark sits above";
  EXPECT_GT(mark.right(), base.left()) << "over the consonant, not beside it";
}

TEST(PosTheme, PaletteAndFontOfTheApplication) {
  testApplication();
  const QPalette p = QApplication::palette();
  // The colour constants are 32-bit ARGB values, so the palette colours are compared through
  // rgba(), alpha included.
  EXPECT_EQ(p.color(QPalette::Window).rgba(), pos_colors::kPage);
  EXPECT_EQ(p.color(QPalette::Base).rgba(), pos_colors::kWhite);
  EXPECT_EQ(p.color(QPalette::Text).rgba(), pos_colors::kInk);
  EXPECT_EQ(p.color(QPalette::Highlight).rgba(), pos_colors::kBrand);
  EXPECT_EQ(QApplication::font().families().first(), "Noto Sans Thai");
  EXPECT_EQ(PosTheme::thai().font().families(), (QStringList{"Noto Sans Thai", "Noto Sans", "Arial", "sans-serif"}));
  EXPECT_EQ(PosTheme::textStyle(PosTextRole::bodyMedium).color->rgba(), pos_colors::kInk);
  // A style without a colour leaves the text colour to the widget, unlike bodyMedium above, which
  // sets ink.
  EXPECT_FALSE(PosTheme::textStyle(PosTextRole::labelLarge).color.has_value());
}

// The gradient is drawn for an enabled button that has no colour of its own or one of two brand
// reds. Another colour, or the disabled state, gets a flat fill instead.
TEST(PosTheme, GradientOnlyForEnabledBrandRedButtons) {
  const QRectF r(0, 0, 100, 40);
  EXPECT_TRUE(PosTheme::primaryButtonBackground(true, std::nullopt, r));
  EXPECT_TRUE(PosTheme::primaryButtonBackground(true, QColor::fromRgba(0xFFC51436), r));
  EXPECT_TRUE(PosTheme::primaryButtonBackground(true, QColor::fromRgba(0xFFC90024), r));
  EXPECT_FALSE(PosTheme::primaryButtonBackground(true, QColor(Qt::green), r));
  EXPECT_FALSE(PosTheme::primaryButtonBackground(false, std::nullopt, r));
}

TEST(PosTheme, ButtonsAndInputsAreDrawnWithTheThemesColours) {
  testApplication();
  // A gradient differs from corner to corner; a flat colour does not.
  auto gradientAcross = [](const QImage& img) {
    // At 160 × 48 these are the points (12, 24) and (148, 24), near the two ends and away from the
    // centred caption.
    const QRgb a = img.pixel(12, img.height() / 2);
    const QRgb b = img.pixel(img.width() - 12, img.height() / 2);
    return a != b;
  };
  QPushButton red("บันทึก");
  setPosButtonKind(&red, PosButtonKind::filled);
  EXPECT_TRUE(gradientAcross(render(&red, {160, 48})));

  QPushButton green("ตกลง");
  setFilledButtonColor(&green, QColor(0x2E, 0x7D, 0x32));
  const QImage greenImage = render(&green, {160, 48});
  EXPECT_FALSE(gradientAcross(greenImage));
  // Sampled near the left end at mid height, beside the caption, so the pixel is the fill and not
  // an edge of a letter.
  EXPECT_EQ(QColor(greenImage.pixel(14, 24)), QColor(0x2E, 0x7D, 0x32));

  QPushButton disabled("บันทึก");
  setPosButtonKind(&disabled, PosButtonKind::filled);
  disabled.setEnabled(false);
  EXPECT_EQ(render(&disabled, {160, 48}).pixel(20, 24), pos_colors::kDisabledFill);

  QLineEdit input;
  input.setEnabled(false);
  EXPECT_EQ(render(&input, {200, 48}).pixel(100, 24), pos_colors::kDisabledFill);

  QPushButton filled("บันทึก");
  setPosButtonKind(&filled, PosButtonKind::filled);
  EXPECT_GE(filled.sizeHint().height(), 48);
}

TEST(PosTheme, SnackBarWidthFollowsTheWindow) {
  // The cases fit a width 24 less than the window's, kept between 1 and 320: 200 gives 176, 10
  // would go below zero and gives 1, and 1280 would give 1256 and is held at 320.
  EXPECT_EQ(PosTheme::snackBarWidth(10), 1);
  EXPECT_EQ(PosTheme::snackBarWidth(200), 176);
  EXPECT_EQ(PosTheme::snackBarWidth(1280), 320);
}

TEST(BrandLogo, DecodesAtTheShownSize) {
  struct Case {
    double size, ratio;
    int pixels;
  };
  // The pixels are size times ratio, kept between 64 and 384: 40 × 3 = 120, 10 × 1 = 10 is raised
  // to 64, and 200 × 3 = 600 is lowered to 384.
  for (const Case& c : {Case{40, 3, 120}, Case{10, 1, 64}, Case{200, 3, 384}, Case{96, 1, 96}}) {
    EXPECT_EQ(BrandLogo::decodeSize(c.size, c.ratio), c.pixels) << c.size << "@" << c.ratio;
  }
}

TEST(BrandLogo, FallsBackToTheNameWithoutTheImage) {
  testApplication();
  // 96 and 95 stand on the two sides of the size where the two-line name gives way to the two
  // letters.
  EXPECT_EQ(BrandLogo::fallbackText(96), "TAMBE\nRLO");
  EXPECT_EQ(BrandLogo::fallbackText(95), "TR");
  const AssetBundle empty("/nonexistent");
  BrandLogo missing(empty, 96);
  EXPECT_TRUE(missing.showsFallback());
  // A point near the corner, clear of the fallback text in the middle, shows the brand ground
  // behind it.
  EXPECT_EQ(render(&missing, {96, 96}).pixel(4, 4), pos_colors::kBrand);
  BrandLogo shipped(testing::testAssets(), 96);
  EXPECT_FALSE(shipped.showsFallback());
  EXPECT_EQ(shipped.image().size(), QSize(96, 96));
}

}  // namespace
}  // namespace tamberlo
