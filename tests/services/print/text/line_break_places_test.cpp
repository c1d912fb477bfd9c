/*
 * Checks where printed text may wrap. Thai is written without spaces between words, so its lines
 * are laid out with StrutText at many widths and must not start inside a dictionary word. Text
 * without Thai must give the same places as Qt's own line boundary finder.
 */
#include "services/print/text/line_break_places.hpp"

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>

#include "services/print/slips/slip_text.hpp"
#include "tests/support/thai_word_table.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// Slips and documents at body sizes of both papers: no line starts inside a
// libthai word at any width every word fits.
TEST(LineBreakPlaces, PrintedThaiLinesStartAtDictionaryWords) {
  testing::testApplication();
  for (const QString& text : testing::thaiWordTableTexts()) {
    const std::string utf8 = text.toStdString();
    for (const double size : {14.0, 22.0}) {
      // Measures a word alone, without a width limit, in the same size, weight and line height as
      // the paragraph, so the two agree on what fits.
      const auto measure = [&](const QString& word) {
        return StrutText(word.toStdString(), size, 500, 1.1, std::nullopt, 1).width();
      };
      // Narrower widths are left out because a word wider than the line has to be broken
      // somewhere.
      for (const double width : testing::widthsWhereEveryWordFits(text, measure)) {
        const StrutText paragraph(utf8, size, 500, 1.1, width, std::nullopt);
        EXPECT_EQ(testing::linesStartingInsideWords(text, paragraph.lineStarts()), std::vector<std::string>())
            << utf8 << " at " << size << " px within " << width;
      }
    }
  }
}

TEST(LineBreakPlaces, TextWithoutThaiBreaksWhereQtBreaksIt) {
  testing::testApplication();
  for (const QString text :
       {"Total 1,250.00 THB (VAT incl.)", "https://tamberlo.app/price-check?shop=0812345678", "EDC void/refund"}) {
    std::vector<qsizetype> qt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    // The finder returns -1 when it is through, and it also reports the end of the text; neither
    // is a place to break, so the loop stops before both.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
      qt.push_back(at);
    }
    EXPECT_EQ(lineBreakPlaces(text), qt) << text.toStdString();
    EXPECT_FALSE(containsThai(text));
  }
}

}  // namespace
}  // namespace tamberlo
