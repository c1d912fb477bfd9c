#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace tamberlo {

// Where a line may start inside a text: the layout's own places (Unicode
// line breaking, as QTextBoundaryFinder finds them) between characters that
// are not both Thai, and libthai's word boundaries (thaiWordBreaks) wherever
// a Thai character touches the place. So a Thai word never breaks at a line
// end while it fits a line, whether or not Qt found libthai itself, and
// text without Thai breaks where the layout breaks it. Ascending, each
// strictly inside the text.
std::vector<qsizetype> lineBreakPlaces(const QString& text);

// Whether any character of the text is Thai.
bool containsThai(const QString& text);

// The width of text[start, end), which never holds a line feed.
using TextSpanWidth = std::function<double(qsizetype start, qsizetype end)>;

// Where each line of the text starts once wrapped within `width`: a line
// ends at the furthest of `places` at which it fits, measured without the
// blanks at its end; a line feed or line separator always ends one. Only a
// line in which no place fits (a word wider than the line) breaks between
// letters, where it fits, at least one letter a line.
std::vector<qsizetype> wrappedLineStarts(const QString& text, const std::vector<qsizetype>& places, double width,
                                         const TextSpanWidth& widthOf);

}  // namespace tamberlo
