#pragma once

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace tamberlo {

// The two shipped faces every printed text is set in; Qt's own family
// names of the application's NotoSansThai and NotoSans.
inline constexpr const char* kSlipThaiFamily = "Noto Sans Thai";
inline constexpr const char* kSlipLatinFamily = "Noto Sans";

// The Thai face with the Latin one as its single fallback, at a point size.
// Throws StateError when the faces are not installed, so that no other Thai
// font stands in.
QFont slipFont(double pointSize, int weight);

// Qt rounds every font to whole pixels (40.5 would draw as 41), so text is
// laid out and drawn this many times larger and scaled down on the canvas,
// which keeps fractional sizes to a sixteenth of a dot.
inline constexpr double kSlipLayoutScale = 16;

// A white canvas where a point is a dot (72 dots per inch).
QImage dotCanvas(int width, int height);

// A paragraph on a forced strut: every line is exactly `strut` × size high,
// its baseline where the face's ascent, scaled to that height, puts it,
// whatever marks the line carries.
class StrutText {
 public:
  // Wraps within maxWidth where a line may break, between the dictionary's
  // words in Thai (lineBreakPlaces), anywhere inside a word too long for a
  // line; lines beyond maxLines are
  // dropped. "\n" starts a new line. Centred lines centre in maxWidth.
  StrutText(std::string_view text, double size, int weight, double strut, std::optional<double> maxWidth,
            std::optional<int> maxLines, bool centre = false);

  int lineCount() const { return layout_->lineCount(); }
  // Where each line starts in the text.
  std::vector<qsizetype> lineStarts() const;
  double height() const { return lineCount() * lineHeight_; }
  // The paragraph's width: its widest line, or the whole width when wrapped.
  double width() const { return width_; }
  // Draws with the top of the first line at `topLeft`.
  void draw(QPainter& painter, QPointF topLeft) const;

 private:
  std::unique_ptr<QTextLayout> layout_;
  // Where the lines of a wrapped Thai text start in it, which the layout's
  // own offsets do not tell: its text has a separator at each line end.
  std::vector<qsizetype> thaiStarts_;
  double lineHeight_ = 0;
  double width_ = 0;
};

}  // namespace tamberlo
