#include "ui/text/pos_wrapped_label.hpp"

#include <QColor>
#include <QLabel>
#include <array>
#include <climits>
#include <optional>

#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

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

// A wrapped label keeps its measures while what they depend on is unchanged.
// Each layout pass asks a wrapped label for its sizes, and QLabel shapes the
// whole text again each time, even when a restyle changed nothing it reads;
// over Thai text that shaping is a large part of opening a page.
class MeasuredWrappedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  QSize sizeHint() const override {
    if (!fresh()) return QLabel::sizeHint();
    if (!sizeHint_) sizeHint_ = QLabel::sizeHint();
    return *sizeHint_;
  }

  QSize minimumSizeHint() const override {
    if (!fresh()) return QLabel::minimumSizeHint();
    if (!minimumSizeHint_ || minimumPolicy_ != sizePolicy()) {
      minimumSizeHint_ = QLabel::minimumSizeHint();
      minimumPolicy_ = sizePolicy();
    }
    return *minimumSizeHint_;
  }

  int heightForWidth(int width) const override {
    if (!fresh()) return QLabel::heightForWidth(width);
    for (const auto& [w, h] : heights_) {
      if (w == width) return h;
    }
    const int height = QLabel::heightForWidth(width);
    heights_[nextHeight_] = {width, height};
    nextHeight_ = (nextHeight_ + 1) % heights_.size();
    return height;
  }

 private:
  static constexpr int kNoWidth = INT_MIN;

  // Whether the kept measures still hold; they are dropped when not. A
  // label without text (a picture, or nothing) is measured as QLabel does.
  bool fresh() const {
    if (text().isEmpty()) return false;
    WrappedLabelMeasureKey key{text(),        font(),           textFormat(), alignment(),       wordWrap(),
                               margin(),      indent(),         frameWidth(), contentsMargins(), minimumSize(),
                               maximumSize(), layoutDirection()};
    if (key == key_) return true;
    key_ = std::move(key);
    sizeHint_.reset();
    minimumSizeHint_.reset();
    heights_.fill({kNoWidth, 0});
    return true;
  }

  mutable WrappedLabelMeasureKey key_;
  mutable std::optional<QSize> sizeHint_;
  mutable std::optional<QSize> minimumSizeHint_;
  mutable QSizePolicy minimumPolicy_;
  mutable std::array<std::pair<int, int>, 4> heights_{{{kNoWidth, 0}, {kNoWidth, 0}, {kNoWidth, 0}, {kNoWidth, 0}}};
  mutable size_t nextHeight_ = 0;
};

}  // namespace

QLabel* posWrappedLabel(const QString& text, int size, QRgb color, int weight) {
  auto* label = new MeasuredWrappedLabel(text);
  label->setWordWrap(true);
  PosTheme::thai(QColor::fromRgba(color), size, weight).applyTo(label);
  return label;
}

}  // namespace tamberlo
