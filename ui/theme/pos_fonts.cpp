/*
 * Registers the shipped font files with Qt and builds fonts from a single family list in order of
 * preference.
 */
#include "ui/theme/pos_fonts.hpp"

#include <QDir>
#include <QFontDatabase>

namespace tamberlo {

QStringList posFontFamilies() { return {"Noto Sans Thai", "Noto Sans", "Arial", "sans-serif"}; }

int registerPosFonts(const QString& assetsRoot) {
  const QDir fonts(QDir(assetsRoot).filePath("fonts"));
  int loaded = 0;
  for (const char* file :
       {"NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}) {
    // Qt returns -1 for a file it cannot load; that file is skipped and only lowers the count.
    if (QFontDatabase::addApplicationFont(fonts.filePath(file)) >= 0) ++loaded;
  }
  return loaded;
}

QFont posFont(int pixelSize, int weight) {
  QFont font;
  font.setFamilies(posFontFamilies());
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace tamberlo
