#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace tamberlo {

// `text` in `font` wrapped to `width`, at most `maxLines` lines (0: no
// limit), the last ending with an ellipsis when the rest does not fit; for
// painted rows as for the label.
struct ElidedLines {
  QStringList lines;
  bool elided = false;
};
ElidedLines elidedLines(const QString& text, const QFont& font, int width, int maxLines);

// Text that wraps to at most `maxLines` lines (0: no limit) and ends the last
// one with an ellipsis when it does not fit.
class ElidedLabel : public QWidget {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void setAlignment(Qt::Alignment alignment);
  void setTextColor(const QColor& color);

  // For the current width: the lines shown and whether the text was cut.
  QStringList visibleLines() const { return elidedLines(text_, font(), width(), maxLines_).lines; }
  bool isElided() const { return elidedLines(text_, font(), width(), maxLines_).elided; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text_;
  int maxLines_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  std::optional<QColor> color_;
};

}  // namespace tamberlo
