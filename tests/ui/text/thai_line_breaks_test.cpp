#include "ui/text/thai_line_breaks.hpp"

#include <gtest/gtest.h>

#include "tests/support/thai_word_table.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using testing::testApplication;

QFontMetricsF thaiMetrics() { return QFontMetricsF(PosTheme::thai(std::nullopt, 13, 400).font()); }

// The width of `text` plus a little, so that exactly it fits on a line.
double widthOf(const QString& text) { return thaiMetrics().horizontalAdvance(text) + 1; }

TEST(ThaiLineBreaks, LinesBreakBetweenPhrasesThenWordsThenLetters) {
  testApplication();
  struct Case {
    const char* what;
    QString text;
    double width;
    QStringList lines;
  };
  const QString services = "โอนเงิน · เติมเงิน · ชำระบิล (เรทป้ายร้าน)";
  const Case cases[] = {
      {"fits whole", services, widthOf(services), {services}},
      // A line too short for the last phrase moves it whole, not "(เร|ทป้ายร้าน)".
      {"a phrase moves whole",
       services,
       widthOf("โอนเงิน · เติมเงิน · ชำระบิล (เร"),
       {"โอนเงิน · เติมเงิน · ชำระบิล", "(เรทป้ายร้าน)"}},
      {"compound words stay together",
       "รายการสินค้า · นับสต็อก · ใกล้หมดอายุ",
       widthOf("รายการสินค้า · นับสต็อก · ใกล้หมด"),
       {"รายการสินค้า · นับสต็อก ·", "ใกล้หมดอายุ"}},
      {"a separator stays at the end of its line",
       "ยกเลิกทั้งบิล · ยอดลดหนี้ · VAT",
       widthOf("ยกเลิกทั้งบิล · ยอดลดหนี้"),
       {"ยกเลิกทั้งบิล ·", "ยอดลดหนี้ · VAT"}},
      {"a phrase wider than the line breaks at dictionary words", "ใกล้หมดอายุ", widthOf("ใกล้หมด"), {"ใกล้หมด", "อายุ"}},
      {"a word wider than the line breaks between letters", "สต็อก", widthOf("สต็"), {"สต็", "อก"}},
      {"line feeds break, blank lines stay", "บิลขาย\n\nพิมพ์สลิป", 500, {"บิลขาย", "", "พิมพ์สลิป"}},
      {"nothing", "", 100, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thaiWrappedLines(c.text, thaiMetrics(), c.width), c.lines) << c.what;
  }
}

// Labels at the theme's small and large sizes: no line starts inside a
// libthai word at any width every word fits.
TEST(ThaiLineBreaks, LabelLinesStartAtDictionaryWords) {
  testApplication();
  for (const QString& text : testing::thaiWordTableTexts()) {
    for (const int size : {14, 22}) {
      const QFontMetricsF metrics(PosTheme::thai(std::nullopt, size, 400).font());
      const auto measure = [&](const QString& word) { return metrics.horizontalAdvance(word); };
      for (const double width : testing::widthsWhereEveryWordFits(text, measure)) {
        std::vector<qsizetype> starts;
        for (const ThaiLineSpan& span : thaiLineSpans(text, metrics, width)) starts.push_back(span.start);
        EXPECT_EQ(testing::linesStartingInsideWords(text, starts), std::vector<std::string>())
            << text.toStdString() << " at " << size << " px within " << width;
      }
    }
  }
}

}  // namespace
}  // namespace tamberlo
