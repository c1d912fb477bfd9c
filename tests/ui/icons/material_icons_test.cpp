/*
 * Checks icon names against the codepoint table, the icon font and the pictures they draw. A name
 * goes through MaterialIcon::find to a codepoint, which is then looked for in the raw font; a
 * smaller set of icons is also painted into images whose pixels are examined. Names that come from
 * menu entries and payment channels take the same path as those in the table.
 */
#include "ui/icons/material_icons.hpp"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <set>

#include "domain/models/payments/payment_channel_icons.hpp"
#include "services/settings/till_menu.hpp"
#include "tests/support/material_icons_font.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

class MaterialIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApplication();
    // A fatal failure in SetUp keeps the test body from running, so a font that did not load is
    // reported by its path and not as a long list of missing glyphs.
    ASSERT_TRUE(testing::materialIconsRawFont().isValid()) << kMaterialIconsFontPath;
  }
};

// The lookup is a binary search, so the table must keep the package's order.
TEST_F(MaterialIconsTest, EveryNameOfTheRegistryIsAGlyphOfTheFont) {
  std::vector<std::string_view> missing;
  for (const MaterialIconCodepoint& row : kMaterialIconCodepoints) {
    const std::optional<MaterialIcon> icon = MaterialIcon::find(row.name);
    // A row fails if its name is not found, gives another codepoint or has no glyph in the font.
    // The empty result is tested first because the other two checks read the icon.
    if (!icon || icon->codepoint() != row.codepoint || !testing::materialIconsFontHolds(*icon))
      missing.push_back(row.name);
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(missing.empty()) << missing.size() << " names without a glyph, first " << missing.front();
  EXPECT_TRUE(std::is_sorted(std::begin(kMaterialIconCodepoints), std::end(kMaterialIconCodepoints),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
}

TEST_F(MaterialIconsTest, NamesReadAtRunTimeFindTheirGlyphOrNone) {
  EXPECT_EQ(MaterialIcon::find("receipt_long"), MaterialIcon("receipt_long"));
  EXPECT_EQ(MaterialIcon("search").codepoint(), 0xe8b6);
  // The match is exact: a capital, a trailing space or a missing last letter finds nothing, and
  // neither does an empty name.
  for (const char* name : {"", "plus", "Search", "search ", "receipt_lon", "zzz"}) {
    EXPECT_EQ(MaterialIcon::find(name), std::nullopt) << name;
  }
}

// Names that come from data rather than from a literal in the code.
TEST_F(MaterialIconsTest, EveryTillMenuEntryAndPaymentChannelHasAGlyph) {
  for (TillMenu entry : kTillMenuEntries) {
    const std::optional<MaterialIcon> icon = MaterialIcon::find(tillMenuIcon(entry));
    // Stops the test here, because the next check dereferences the icon.
    ASSERT_TRUE(icon) << toName(entry) << ": " << tillMenuIcon(entry);
    EXPECT_TRUE(testing::materialIconsFontHolds(*icon)) << toName(entry);
  }
  // The loop counts through the enum, so its values must run from 0 without gaps and storefront
  // must stay the last one for all of them to be checked.
  for (int value = 0; value <= static_cast<int>(PaymentChannelIcon::storefront); ++value) {
    const char* name = materialIconName(static_cast<PaymentChannelIcon>(value));
    const std::optional<MaterialIcon> icon = MaterialIcon::find(name);
    ASSERT_TRUE(icon) << name;
    EXPECT_TRUE(testing::materialIconsFontHolds(*icon)) << name;
  }
}

// The glyph drawn alone in an opaque white 48 × 48 square, its box inset by 8.
QImage drawnIcon(MaterialIcon icon, QColor color) {
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintMaterialIcon(painter, icon, QRectF(8, 8, 32, 32), color);
  return image;
}

// Screens tell icons apart by the picture alone (a slip beside a long
// receipt, one arrow beside the other), so no two of them draw alike.
TEST_F(MaterialIconsTest, EachIconDrawsInItsColourInsideItsBoxAndNoTwoAlike) {
  EXPECT_EQ(QFontInfo(materialIconsFont(24)).family().toStdString(), kMaterialIconsFamily);
  const QColor color(200, 20, 40);
  std::set<QByteArray> seen;
  for (MaterialIcon icon :
       {MaterialIcon("arrow_upward"), MaterialIcon("arrow_downward"), MaterialIcon("arrow_forward"),
        MaterialIcon("delete"), MaterialIcon("auto_awesome"), MaterialIcon("schedule"), MaterialIcon("sort_by_alpha"),
        MaterialIcon("payments"), MaterialIcon("sell"), MaterialIcon("inventory_2"), MaterialIcon("straighten"),
        MaterialIcon("close"), MaterialIcon("receipt"), MaterialIcon("receipt_long"), MaterialIcon("crop_square")}) {
    const QImage image = drawnIcon(icon, color);
    int pixels = 0;
    int outside = 0;
    bool fullColour = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c == Qt::white) continue;
        ++pixels;
        // The box covers pixels 8 to 39. One more on each side, 7 and 40, is allowed for soft
        // edges.
        if (x < 7 || y < 7 || x > 40 || y > 40) ++outside;
        // Edge pixels may be blended with the white behind them, so a single pixel of the exact
        // colour is enough.
        if (c == color) fullColour = true;
      }
    }
    SCOPED_TRACE(int(icon.codepoint()));
    EXPECT_GT(pixels, 40) << "draws something";
    EXPECT_EQ(outside, 0) << "stays in its box";
    EXPECT_TRUE(fullColour) << "in the colour asked";
    // The raw bytes of the picture are the key, and insert reports false when the same bytes are
    // already there. All the images share one size and format, so their bytes can be compared.
    EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())).second)
        << "looks like another icon";
  }
}

TEST_F(MaterialIconsTest, AButtonIconIsDrawnForAHighDensityScreen) {
  // The size asked for is 24, and the stored image has twice as many pixels each way.
  EXPECT_EQ(materialIconPixmap("crop_square", Qt::black, 24).toImage().size(), QSize(48, 48))
      << "drawn for a high-density screen";
}

}  // namespace
}  // namespace tamberlo
