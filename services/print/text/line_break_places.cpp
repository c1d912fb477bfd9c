/*
 * Decides where printed text may break and wraps it into lines of a given width. The allowed
 * places combine Qt's line boundaries with dictionary word breaks for Thai, which is written
 * without spaces between words. The wrapper then takes, line by line, the furthest place whose
 * measured width fits, and splits inside a word when not even the first place does. Positions are
 * UTF-16 indexes into the whole text throughout, and the lists of places must be ascending.
 */
#include "services/print/text/line_break_places.hpp"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <iterator>
#include <optional>

#include "core/text/thai_word_breaks.hpp"

namespace tamberlo {
namespace {

bool thaiAt(const QString& text, qsizetype at) { return isThaiCharacter(text.at(at).unicode()); }

// A view without a copy, valid only while the text lives unchanged. Its indexes equal QString
// positions, as both count UTF-16 units.
std::u16string_view utf16Of(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

bool endsParagraph(QChar c) { return c == '\n' || c == QChar::LineSeparator; }

qsizetype paragraphEndFrom(const QString& text, qsizetype from) {
  while (from < text.size() && !endsParagraph(text.at(from))) ++from;
  return from;
}

// Blanks at the end of a line do not count towards its width, so a word is not pushed to the next
// line by the space after it.
qsizetype withoutBlanksAtEnd(const QString& text, qsizetype start, qsizetype end) {
  while (end > start && text.at(end - 1).isSpace()) --end;
  return end;
}

// The furthest of `ends` (ascending) at which the line from `start` fits;
// none when even the first does not. The width grows with every end, so
// halving finds it.
std::optional<qsizetype> furthestFitting(const std::vector<qsizetype>& ends, qsizetype start, double width,
                                         const QString& text, const TextSpanWidth& widthOf) {
  size_t low = 0, high = ends.size();
  // Ends before low are known to fit and those from high on are known not to. For ends 3, 7 and 12
  // measuring 30, 70 and 120 against a width of 80, 7 fits, 12 does not, and the result is 7.
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (widthOf(start, withoutBlanksAtEnd(text, start, ends[middle])) <= width) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return std::nullopt;
  return ends[low - 1];
}

// A word wider than the line: as many letters as fit, at least one.
qsizetype letterBreak(const QString& text, qsizetype start, qsizetype wordEnd, double width,
                      const TextSpanWidth& widthOf) {
  // Grapheme boundaries keep a Thai vowel sign or tone mark with its consonant. They count from
  // the start of the cut-out piece, hence the start added to each.
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text.mid(start, wordEnd - start));
  std::vector<qsizetype> ends;
  for (qsizetype at = letters.toNextBoundary(); at > 0; at = letters.toNextBoundary()) ends.push_back(start + at);
  if (ends.empty()) return wordEnd;
  // Taking the first letter even when it is too wide guarantees progress; otherwise the wrapping
  // loop would never end.
  return furthestFitting(ends, start, width, text, widthOf).value_or(ends.front());
}

}  // namespace

bool containsThai(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return isThaiCharacter(c.unicode()); });
}

std::vector<qsizetype> lineBreakPlaces(const QString& text) {
  std::vector<qsizetype> own;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
    // Inside a Thai run only the dictionary decides.
    if (!(thaiAt(text, at - 1) && thaiAt(text, at))) own.push_back(at);
  }
  std::vector<qsizetype> thai;
  for (const size_t at : thaiWordBreaks(utf16Of(text))) thai.push_back(static_cast<qsizetype>(at));
  std::vector<qsizetype> places;
  // Needs both lists ascending, and keeps a place found in both just once.
  std::set_union(own.begin(), own.end(), thai.begin(), thai.end(), std::back_inserter(places));
  return places;
}

// Returns the index at which each line begins. With places 3 and 6 in "aa bb cc" and room for five
// equal letters, the lines start at 0 and 6. An empty text gives the single start 0, and a newline
// at the very end adds an empty last line.
std::vector<qsizetype> wrappedLineStarts(const QString& text, const std::vector<qsizetype>& places, double width,
                                         const TextSpanWidth& widthOf) {
  std::vector<qsizetype> starts;
  qsizetype start = 0;
  while (true) {
    starts.push_back(start);
    const qsizetype end = paragraphEndFrom(text, start);
    // Leaves out the start itself, which would give an empty line and no progress. The paragraph
    // end is added below, so the list is never empty.
    std::vector<qsizetype> ends(std::upper_bound(places.begin(), places.end(), start),
                                std::lower_bound(places.begin(), places.end(), end));
    ends.push_back(end);
    const std::optional<qsizetype> fitting = furthestFitting(ends, start, width, text, widthOf);
    const qsizetype lineEnd = fitting.value_or(letterBreak(text, start, ends.front(), width, widthOf));
    if (lineEnd < end) {
      start = lineEnd;
    } else if (end < text.size()) {
      // Steps over the paragraph's closing character, so it belongs to no line's text.
      start = end + 1;
    } else {
      break;
    }
  }
  return starts;
}

}  // namespace tamberlo
