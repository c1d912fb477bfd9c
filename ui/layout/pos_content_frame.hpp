#pragma once

#include <QWidget>
#include <optional>

namespace tamberlo {

// Its child at the top centre, at most `maxWidth` wide (none: unbounded).
class PosContentFrame : public QWidget {
  Q_OBJECT

 public:
  explicit PosContentFrame(QWidget* child, std::optional<int> maxWidth = std::nullopt, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QWidget* child_;
  std::optional<int> maxWidth_;
};

}  // namespace tamberlo
