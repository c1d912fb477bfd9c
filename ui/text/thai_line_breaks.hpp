#pragma once

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <vector>

namespace tamberlo {

// One line of a wrapped text: where it starts and how long it is, without
// the blanks at its end.
struct ThaiLineSpan {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const ThaiLineSpan&) const = default;
};

// Thai writes no blank between the words of a phrase and a blank between
// phrases, so a line breaks at a blank where it can; a phrase wider than a
// line breaks at libthai's word boundaries (lineBreakPlaces, as slips and
// documents break), and a word wider than a line between its letters. Line
// feeds always break.
std::vector<ThaiLineSpan> thaiLineSpans(const QString& text, const QFontMetricsF& metrics, double width);

// The texts of those lines.
QStringList thaiWrappedLines(const QString& text, const QFontMetricsF& metrics, double width);

}  // namespace tamberlo
