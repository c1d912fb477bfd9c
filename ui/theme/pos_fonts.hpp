#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tamberlo {

// The Thai family first, then the Latin one and the usual fallbacks.
QStringList posFontFamilies();

// Registers the four shipped font files under `assetsRoot`/fonts so a fresh
// machine renders Thai without any system font; returns how many loaded.
int registerPosFonts(const QString& assetsRoot);

// A font of the theme's families at a pixel size and weight.
QFont posFont(int pixelSize, int weight = 400);

}  // namespace tamberlo
