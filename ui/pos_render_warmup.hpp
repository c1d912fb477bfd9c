#pragma once
// What Qt does the first time it draws text or a large fill: it matches and
// opens fonts (fontconfig, FreeType, Thai shaping) and starts the raster
// engine's helper threads. Left to the first page that needs them, those
// costs land in one of its turns; done ahead in small idle steps, no page
// pays for them.
#include <QFont>
#include <vector>

namespace tamberlo {

// The theme's faces at the sizes and weights the pages use.
std::vector<QFont> posWarmupFonts();

// Shapes and draws sample text of every script the pages show in `font`.
void warmFont(const QFont& font);

// A line edit's clear button: its icon is looked up in the desktop's icon
// theme the first time, which reads the theme's folders.
void warmClearButtonIcon();

// Keeps the raster engine's helper threads started for the whole run: they
// otherwise stop after 30 s idle and are started again inside a paint.
void keepRasterThreadsStarted();

// The program's start: the threads now, then one font per idle turn.
void startPosRenderWarmup();

// Everything at once, where nothing else waits (a benchmark standing where
// the program is once its idle start is over).
void warmPosRenderingNow();

}  // namespace tamberlo
