#pragma once
// What Qt does the first time it draws text or a large fill, or gives a
// field its clear button: it matches and opens fonts (fontconfig, FreeType,
// Thai shaping), starts the raster engine's helper threads and reads the
// icon theme. Left to the first page that needs them, those
// costs land in one of its turns; done ahead in small idle steps, no page
// pays for them.
#include <QFont>
#include <vector>

namespace tamberlo {

// The theme's faces at the sizes and weights the pages use.
std::vector<QFont> posWarmupFonts();

// Shapes and draws sample text of every script the pages show in `font`.
void warmFont(const QFont& font);

// Looks up the style's icons that fields show (a line edit's clear button):
// the first lookup reads the icon theme's folders.
void warmStyleIcons();

// Breaks Thai text into lines once: the first break loads the Thai word
// dictionary, some 10 ms, inside whichever page first wraps Thai.
void warmThaiLineBreaks();

// Loads the word dictionary that wrapped labels, slips and documents break
// Thai with (their own, apart from Qt's): some 4 ms, else inside the first
// label whose phrase is wider than its line. Safe on any thread.
void warmThaiWordBreaks();

// Keeps the raster engine's helper threads started for the whole run: they
// otherwise stop after 30 s idle and are started again inside a paint.
void keepRasterThreadsStarted();

// The program's start: the threads now, the word dictionary on one of
// them, then the style's icons, the Thai line breaks and one font per idle
// turn.
void startPosRenderWarmup();

// Everything at once, where nothing else waits (a benchmark standing where
// the program is once its idle start is over).
void warmPosRenderingNow();

}  // namespace tamberlo
