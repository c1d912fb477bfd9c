#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace tamberlo {

// The few pictograms of the customer display, drawn as vectors so the
// display needs no icon font.
enum class DisplayGlyph { person, heart, qrCode, calculator, chatBubble, service, bank };

// Draws the glyph in a square of `size` at the painter's origin.
void paintDisplayGlyph(QPainter& painter, DisplayGlyph glyph, double size, const QColor& color);

class DisplayGlyphView : public QWidget {
  Q_OBJECT

 public:
  DisplayGlyphView(DisplayGlyph glyph, const QColor& color, int size, QWidget* parent = nullptr);

  DisplayGlyph glyph() const { return glyph_; }
  void setColor(const QColor& color);
  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DisplayGlyph glyph_;
  QColor color_;
  int size_;
};

}  // namespace tamberlo
