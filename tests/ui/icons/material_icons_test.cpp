#include "ui/icons/material_icons.hpp"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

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
    ASSERT_TRUE(testing::materialIconsRawFont().isValid()) << kMaterialIconsFontPath;
  }
};

// The lookup is a binary search, so the table must keep the package's order.
TEST_F(MaterialIconsTest, EveryNameOfTheRegistryIsAGlyphOfTheFont) {
  std::vector<std::string_view> missing;
  for (const MaterialIconCodepoint& row : kMaterialIconCodepoints) {
    const std::optional<MaterialIcon> icon = MaterialIcon::find(row.name);
    if (!icon || icon->codepoint() != row.codepoint || !testing::materialIconsFontHolds(*icon))
      missing.push_back(row.name);
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " names without a glyph, first " << missing.front();
  EXPECT_TRUE(std::is_sorted(std::begin(kMaterialIconCodepoints), std::end(kMaterialIconCodepoints),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
}

TEST_F(MaterialIconsTest, NamesReadAtRunTimeFindTheirGlyphOrNone) {
  EXPECT_EQ(MaterialIcon::find("receipt_long"), MaterialIcon("receipt_long"));
  EXPECT_EQ(MaterialIcon("search").codepoint(), 0xe8b6);
  for (const char* name : {"", "plus", "Search", "search ", "receipt_lon", "zzz"}) {
    EXPECT_EQ(MaterialIcon::find(name), std::nullopt) << name;
  }
}

// Names that come from data rather than from a literal in the code.
TEST_F(MaterialIconsTest, EveryTillMenuEntryAndPaymentChannelHasAGlyph) {
  for (TillMenu entry : kTillMenuEntries) {
    const std::optional<MaterialIcon> icon = MaterialIcon::find(tillMenuIcon(entry));
    ASSERT_TRUE(icon) << toName(entry) << ": " << tillMenuIcon(entry);
    EXPECT_TRUE(testing::materialIconsFontHolds(*icon)) << toName(entry);
  }
  for (int value = 0; value <= static_cast<int>(PaymentChannelIcon::storefront); ++value) {
    const char* name = materialIconName(static_cast<PaymentChannelIcon>(value));
    const std::optional<MaterialIcon> icon = MaterialIcon::find(name);
    ASSERT_TRUE(icon) << name;
    EXPECT_TRUE(testing::materialIconsFontHolds(*icon)) << name;
  }
}

TEST_F(MaterialIconsTest, AnIconIsDrawnFromTheIconFontInsideItsBox) {
  EXPECT_EQ(QFontInfo(materialIconsFont(24)).family().toStdString(), kMaterialIconsFamily);
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    paintMaterialIcon(painter, "crop_square", QRectF(16, 16, 32, 32), Qt::black);
  }
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) > 128) continue;
      (QRect(16, 16, 32, 32).contains(x, y) ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 100) << "the square's frame is drawn";
  EXPECT_EQ(outside, 0) << "nothing spills out of the box";
  EXPECT_EQ(materialIconPixmap("crop_square", Qt::black, 24).toImage().size(), QSize(48, 48))
      << "drawn for a high-density screen";
}

}  // namespace
}  // namespace tamberlo
