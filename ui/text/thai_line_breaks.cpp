/*
 * Fills lines greedily by measured width, trying the largest pieces of text first. The text is
 * split at line feeds, each paragraph is cut into phrases, and a piece joins the open line while
 * the whole line still fits. A piece too wide for a line of its own is cut one level finer and
 * filled the same way. The resulting spans are offsets into the original text, from which the line
 * strings are copied.
 */
#include "ui/text/thai_line_breaks.hpp"

#include <QTextBoundaryFinder>

#include "services/print/text/line_break_places.hpp"

namespace tamberlo {
namespace {

// A piece of the text that a line may not break inside at the current step.
struct ThaiBreakPiece {
  // Offsets into the whole text, with the end exclusive; trailing blanks belong to the piece.
  qsizetype start = 0;
  qsizetype end = 0;
};

// From coarse to fine; fill() steps down one level at a time.
enum class ThaiBreakLevel { phrase, word, letter };

qsizetype trimmedEnd(const QString& text, qsizetype start, qsizetype end) {
  while (end > start && text.at(end - 1).isSpace()) --end;
  return end;
}

// A lone separator between phrases (" · ", " / ") ends the line before it
// rather than starting the next one.
bool lonePhraseSeparator(const QString& text, qsizetype start, qsizetype end) {
  const qsizetype last = trimmedEnd(text, start, end);
  return last - start == 1 && text.at(start).isPunct();
}

// Phrases run up to and including the blanks after them.
std::vector<ThaiBreakPiece> phrasePieces(const QString& text, qsizetype start, qsizetype end) {
  std::vector<ThaiBreakPiece> pieces;
  qsizetype at = start;
  while (at < end) {
    qsizetype next = at;
    while (next < end && !text.at(next).isSpace()) ++next;
    while (next < end && text.at(next).isSpace()) ++next;
    // In "A / B" the pieces start as "A ", "/ " and "B"; the slash joins the first, leaving "A / "
    // and "B". A separator at the very start has nothing to join and stays a piece.
    if (!pieces.empty() && lonePhraseSeparator(text, at, next)) {
      pieces.back().end = next;
    } else {
      pieces.push_back({at, next});
    }
    at = next;
  }
  return pieces;
}

// Between the places a line may start: the dictionary's words in Thai.
std::vector<ThaiBreakPiece> wordPieces(const QString& text, qsizetype start, qsizetype end) {
  std::vector<ThaiBreakPiece> pieces;
  qsizetype from = start;
  for (const qsizetype at : lineBreakPlaces(text.mid(start, end - start))) {
    // The places are relative to the part passed in, so the start is added back.
    pieces.push_back({from, start + at});
    from = start + at;
  }
  // The rest after the last place, or the whole range when there is no place inside it.
  if (end > from) pieces.push_back({from, end});
  return pieces;
}

// Steps by grapheme, so a vowel or tone mark written above or below a consonant stays with it. The
// finder returns -1 past the end, which stops the loop.
std::vector<ThaiBreakPiece> letterPieces(const QString& text, qsizetype start, qsizetype end) {
  const QString part = text.mid(start, end - start);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
  std::vector<ThaiBreakPiece> pieces;
  qsizetype from = 0;
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    pieces.push_back({start + from, start + at});
    from = at;
  }
  if (pieces.empty() && end > start) pieces.push_back({start, end});
  return pieces;
}

std::vector<ThaiBreakPiece> piecesAt(ThaiBreakLevel level, const QString& text, qsizetype start, qsizetype end) {
  switch (level) {
    case ThaiBreakLevel::phrase:
      return phrasePieces(text, start, end);
    case ThaiBreakLevel::word:
      return wordPieces(text, start, end);
    case ThaiBreakLevel::letter:
      return letterPieces(text, start, end);
  }
  return {};
}

// Holds the text and metrics by reference, so both must outlive it. A paragraph is fill() and then
// closeLine(); take() comes last, since it moves the spans out.
class ThaiLineFiller {
 public:
  ThaiLineFiller(const QString& text, const QFontMetricsF& metrics, double width)
      : text_(text), metrics_(metrics), width_(width) {}

  void fill(ThaiBreakLevel level, qsizetype start, qsizetype end) {
    for (const ThaiBreakPiece& piece : piecesAt(level, text_, start, end)) {
      // Measures from the start of the line instead of adding up piece widths, so blanks between
      // pieces and shaping across them are counted.
      if (open_ && fits(lineStart_, piece.end)) {
        lineEnd_ = piece.end;
        continue;
      }
      closeLine();
      // A single letter gets a line even when it is too wide, which ends the recursion in a very
      // narrow label.
      if (fits(piece.start, piece.end) || level == ThaiBreakLevel::letter) {
        openLine(piece.start, piece.end);
      } else {
        // The finer pieces start on a new line, and their last line stays open, so the next phrase
        // may still join it.
        fill(level == ThaiBreakLevel::phrase ? ThaiBreakLevel::word : ThaiBreakLevel::letter, piece.start, piece.end);
      }
    }
  }

  void closeLine() {
    if (open_) spans_.push_back({lineStart_, trimmedEnd(text_, lineStart_, lineEnd_) - lineStart_});
    open_ = false;
  }

  void emptyLine(qsizetype at) { spans_.push_back({at, 0}); }
  std::vector<ThaiLineSpan> take() { return std::move(spans_); }

 private:
  bool fits(qsizetype start, qsizetype end) const {
    // Blanks at the end take no room, and the small tolerance keeps a line of exactly the full
    // width from failing on rounding.
    return metrics_.horizontalAdvance(text_.mid(start, trimmedEnd(text_, start, end) - start)) <= width_ + 0.01;
  }
  void openLine(qsizetype start, qsizetype end) {
    open_ = true;
    lineStart_ = start;
    lineEnd_ = end;
  }

  const QString& text_;
  const QFontMetricsF& metrics_;
  double width_;
  bool open_ = false;
  qsizetype lineStart_ = 0;
  qsizetype lineEnd_ = 0;
  std::vector<ThaiLineSpan> spans_;
};

}  // namespace

std::vector<ThaiLineSpan> thaiLineSpans(const QString& text, const QFontMetricsF& metrics, double width) {
  ThaiLineFiller filler(text, metrics, width);
  qsizetype start = 0;
  // Runs once more when start equals the size, so an empty text gives one empty line and "a\n"
  // gives "a" and an empty line.
  while (start <= text.size()) {
    qsizetype end = text.indexOf(QChar('\n'), start);
    if (end < 0) end = text.size();
    if (trimmedEnd(text, start, end) == start) {
      filler.emptyLine(start);
    } else {
      filler.fill(ThaiBreakLevel::phrase, start, end);
      // Without this the next paragraph could be added to the line still open.
      filler.closeLine();
    }
    start = end + 1;
  }
  return filler.take();
}

QStringList thaiWrappedLines(const QString& text, const QFontMetricsF& metrics, double width) {
  QStringList lines;
  for (const ThaiLineSpan& span : thaiLineSpans(text, metrics, width)) lines << text.mid(span.start, span.length);
  return lines;
}

}  // namespace tamberlo
