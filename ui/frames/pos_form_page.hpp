#pragma once

#include <QWidget>
#include <memory>

namespace tamberlo {

class PosChromeAppBar;
class WindowMetricsSource;

// A form in a white card under the app bar: padding 8 when the body is
// short, 12 on a phone, else 24; the card at most 960 wide, and no larger
// than the form's own maximum size. The form sees
// the window metrics without the soft keyboard (the page already shrinks
// above it).
class PosFormPage : public QWidget {
  Q_OBJECT

 public:
  PosFormPage(const QString& title, QWidget* form, QWidget* parent = nullptr);
  ~PosFormPage() override;

  PosChromeAppBar* appBar() const { return appBar_; }
  QWidget* form() const { return form_; }
  QWidget* card() const { return card_; }
  int outerPadding() const { return padding_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeBody();

  PosChromeAppBar* appBar_;
  QWidget* form_;
  QWidget* card_;
  QWidget* body_;
  std::unique_ptr<WindowMetricsSource> formMetrics_;
  int padding_ = 24;
};

}  // namespace tamberlo
