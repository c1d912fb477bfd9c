#pragma once

#include <QColor>
#include <QWidget>

namespace tamberlo {

// The few pictograms of the customer display, drawn as vectors so the
// display needs no icon font.
enum class DisplayGlyph { person, heart, qrCode, calculator, chatBubble, service, bank };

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
