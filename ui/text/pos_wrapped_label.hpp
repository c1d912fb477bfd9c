#pragma once

#include <QLabel>
#include <QRgb>
#include <QString>
#include <array>
#include <climits>
#include <optional>

namespace tamberlo {

// Everything a plain or rich text label's measures depend on.
struct WrappedLabelMeasureKey {
  QString text;
  QFont font;
  Qt::TextFormat format = Qt::AutoText;
  Qt::Alignment alignment;
  bool wordWrap = false;
  int margin = 0;
  int indent = 0;
  int frameWidth = 0;
  QMargins contents;
  QSize minimum;
  QSize maximum;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  bool operator==(const WrappedLabelMeasureKey&) const = default;
};

// A label that wraps its text over lines as Thai is wrapped: between
// phrases, else between dictionary words, never inside a word that fits a
// line (see thai_line_breaks.hpp). Rich or selectable text wraps as QLabel
// wraps it.
//
// It keeps its measures while what they depend on is unchanged: each
// layout pass asks a wrapped label for its sizes, and shaping the whole text
// again each time, even when a restyle changed nothing it reads, is over
// Thai text a large part of opening a page.
class PosWrappedLabel : public QLabel {
 public:
  explicit PosWrappedLabel(const QString& text = {}, QWidget* parent = nullptr);

  // The lines the label shows at its present width.
  QStringList shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The measures, worked out afresh.
  QSize measuredSizeHint() const;
  QSize measuredMinimumSizeHint() const { return QLabel::minimumSizeHint(); }
  int measuredHeightForWidth(int width) const;

 private:
  static constexpr int kNoWidth = INT_MIN;

  bool thaiBreaks() const;
  int textWidthFor(int width) const;
  int thaiHeightForWidth(int width) const;
  // Whether the kept measures still hold; they are dropped when not.
  bool fresh() const;

  mutable WrappedLabelMeasureKey key_;
  mutable std::optional<QSize> sizeHint_;
  mutable std::optional<QSize> minimumSizeHint_;
  mutable QSizePolicy minimumPolicy_;
  mutable std::array<std::pair<int, int>, 4> heights_{{{kNoWidth, 0}, {kNoWidth, 0}, {kNoWidth, 0}, {kNoWidth, 0}}};
  mutable size_t nextHeight_ = 0;
  // The lines last shown and the width they were wrapped at: a paint wraps
  // them again only when either changed.
  mutable int shownWidth_ = kNoWidth;
  mutable QStringList shownLines_;
};

// A wrapped label in the theme's Thai type.
QLabel* posWrappedLabel(const QString& text, int size, QRgb color, int weight = 400);

}  // namespace tamberlo
