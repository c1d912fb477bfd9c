#pragma once

#include <QColor>
#include <QWidget>

namespace tamberlo {

// A short tag on a pale pill: one line of small text, cut with "…" when
// the pill is given less than it needs.
class PosPillBadge : public QWidget {
  Q_OBJECT

 public:
  explicit PosPillBadge(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  // What is drawn at the current width.
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace tamberlo
