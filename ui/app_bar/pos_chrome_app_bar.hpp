#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace tamberlo {

class ElidedLabel;
class PosBackButton;

struct PosChromeAppBarOptions {
  std::function<void()> onBack;        // none: the back button pops the page
  std::optional<QString> backTooltip;  // none: "กลับ"
  std::vector<QWidget*> actions;
  bool centerTitle = false;
  std::optional<QColor> background;
  std::optional<double> elevation;
};

// The shared 64-pixel white app bar: the red back button, a title of up to
// two lines and optional actions.
class PosChromeAppBar : public QWidget {
  Q_OBJECT

 public:
  using Options = PosChromeAppBarOptions;

  static constexpr int kHeight = 64;

  explicit PosChromeAppBar(const QString& title, Options options = {}, QWidget* parent = nullptr);

  ElidedLabel* titleLabel() const { return title_; }
  PosBackButton* backButton() const { return back_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int topInset() const;
  void place();

  Options options_;
  PosBackButton* back_;
  ElidedLabel* title_;
  std::vector<QWidget*> wrappedActions_;
};

}  // namespace tamberlo
