#pragma once
// What Qt does the first time it draws text or a large fill: it matches and
// opens fonts (fontconfig, FreeType, Thai shaping), starts the raster
// engine's helper threads and looks up the style's icons. Left to the first page that needs them, those
// costs land in one of its turns; done ahead in small idle steps, no page
// pays for them.
#include <QFont>
#include <vector>

namespace tamberlo {

// The theme's faces at the sizes and weights the pages use.
std::vector<QFont> posWarmupFonts();

// Shapes and draws sample text of every script the pages show in `font`.
void warmFont(const QFont& font);

// Keeps the raster engine's helper threads started for the whole run: they
// otherwise stop after 30 s idle and are started again inside a paint.
void keepRasterThreadsStarted();

// The style's icon for a line edit's clear button: the first one is looked
// up in the icon themes on disk, about 30 ms; Qt keeps it from then on.
void warmStyleIcons();

// The program's start: the threads and the first font now, then the icons
// and one font per idle turn.
void startPosRenderWarmup();

// Everything at once, where nothing else waits (a benchmark standing where
// the program is once its idle start is over).
void warmPosRenderingNow();

}  // namespace tamberlo
