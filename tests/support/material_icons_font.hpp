#pragma once

#include <QFontDatabase>
#include <QRawFont>
#include <QString>

#include "material_icons_font_path.hpp"
#include "ui/icons/material_icons.hpp"

namespace tamberlo::testing {

// The icon font as the package installs it, registered once for the test
// program as start-up registers its copy.
inline const QRawFont& materialIconsRawFont() {
  static const QRawFont font = [] {
    QFontDatabase::addApplicationFont(QString::fromUtf8(kMaterialIconsFontPath));
    return QRawFont(QString::fromUtf8(kMaterialIconsFontPath), 24);
  }();
  return font;
}

// Whether the loaded icon font draws this glyph.
inline bool materialIconsFontHolds(MaterialIcon icon) {
  return materialIconsRawFont().supportsCharacter(QChar(icon.codepoint()));
}

}  // namespace tamberlo::testing
