#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

namespace tamberlo {

// A product photo decoded at no more than the given size and cached by
// address and size for the process, drawn cover or contain over the whole
// box; the fallback (a parcel mark and a short label) when there is none.
// A new address keeps the previous picture up until it is decoded.
class TillProductThumb : public QWidget {
  Q_OBJECT

 public:
  enum class Fit { cover, contain };

  TillProductThumb(QSize decodeSize, Fit fit, QWidget* parent = nullptr);

  // An empty address shows `fallback` at once.
  void setSource(const QString& address, const QString& fallback);
  bool hasImage() const { return !image_.isNull(); }
  QString fallbackText() const { return showFallback_ ? fallback_ : QString(); }
  const QString& source() const { return address_; }

  // The picture at `address`, decoded to fit `size`; none when it does not
  // decode. "data:" addresses go through the shared byte cache; other
  // addresses are not fetched here.
  static std::optional<QImage> decoded(const QString& address, QSize size);
  static void clearCache();

 signals:
  void longPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QSize decodeSize_;
  Fit fit_;
  QString address_;
  QString fallback_;
  QImage image_;
  QPixmap scaled_;
  QSize scaledFor_;
  size_t sourceHash_ = 0;
  bool showFallback_ = true;
  int pressTimer_ = 0;
};

// The fallback drawn by the thumbnail, for other boxes too.
void paintProductImageFallback(QPainter& painter, const QRectF& box, const QString& label);

}  // namespace tamberlo
