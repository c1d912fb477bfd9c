#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tamberlo::testing {

// Texts of the shop that carry Thai words, as slips, documents and screens
// show them, the bill management text of card-terminal bills among them.
const QStringList& thaiWordTableTexts();

// Where libthai itself, asked straight, starts a word in the text (UTF-16
// offsets, 0 and the end left out).
std::set<qsizetype> libthaiWordStarts(const QString& text);

// The text's words by those starts, blanks after them left out.
QStringList libthaiWords(const QString& text);

// Widths at which every word fits a line: the widest word times a few
// factors, from just fitting to a few words a line.
std::vector<double> widthsWhereEveryWordFits(const QString& text, const std::function<double(const QString&)>& measure);

// The lines that start inside a libthai word, each shown (in UTF-8) as the
// end of the line before, "|" and its own start; none when every line
// starts at a word (or the text's start or a line feed).
std::vector<std::string> linesStartingInsideWords(const QString& text, const std::vector<qsizetype>& lineStarts);

}  // namespace tamberlo::testing
