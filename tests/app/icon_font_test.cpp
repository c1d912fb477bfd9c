/*
 * Builds a temporary asset folder for each test, puts font files, junk or nothing under the two
 * icon font names, and checks which asset path the loader reports.
 */
#include "app/icon_font.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "material_icons_font_path.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/images/asset_bundle.hpp"

namespace tamberlo {
namespace {

class IconFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApplication();
    // QFile does not create missing folders, so without this the writes below could not open their
    // files.
    QDir(root()).mkpath("assets/fonts");
  }
  QString root() const { return QString::fromStdString(folder_.path().string()); }
  void write(const QString& asset, const QByteArray& bytes) {
    QFile file(QDir(root()).filePath(asset));
    // A failed assertion here leaves only this helper; the test goes on, already marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A text font serves as well as an icon font here, since only loading matters. If it cannot be
  // opened the result is empty, and the tests then fail on the returned path.
  QByteArray realFont() const {
    QFile file(testing::testAssets().filePath("assets/fonts/NotoSans-Regular.ttf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TempFolder folder_;
};

TEST_F(IconFontTest, WithNeitherFileTheStartGoesOn) {
  EXPECT_EQ(ensureMaterialIconsLoaded(AssetBundle(root())), std::nullopt);
}

TEST_F(IconFontTest, TheFirstFileThatLoadsWins) {
  write("assets/fonts/MaterialIcons-Regular.ttf", realFont());
  write("assets/fonts/MaterialIcons-Regular.otf", realFont());
  EXPECT_EQ(ensureMaterialIconsLoaded(AssetBundle(root())), "assets/fonts/MaterialIcons-Regular.ttf");
}

TEST_F(IconFontTest, BytesThatAreNoFontFallBackToTheSecondFile) {
  write("assets/fonts/MaterialIcons-Regular.ttf", "not a font");
  write("assets/fonts/MaterialIcons-Regular.otf", realFont());
  EXPECT_EQ(ensureMaterialIconsLoaded(AssetBundle(root())), "assets/fonts/MaterialIcons-Regular.otf");
}

// The build ships the package's font under the first name start-up tries.
TEST_F(IconFontTest, ThePackagedIconFontLoadsFromTheAssets) {
  QFile packaged(QString::fromUtf8(kMaterialIconsFontPath));
  ASSERT_TRUE(packaged.open(QIODevice::ReadOnly)) << kMaterialIconsFontPath;
  write("assets/fonts/MaterialIcons-Regular.ttf", packaged.readAll());
  EXPECT_EQ(ensureMaterialIconsLoaded(AssetBundle(root())), "assets/fonts/MaterialIcons-Regular.ttf");
}

}  // namespace
}  // namespace tamberlo
