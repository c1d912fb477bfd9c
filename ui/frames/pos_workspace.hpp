#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace tamberlo {

class PosAppBarActions;

// The page scaffold of back-office and side pages: an app bar with its
// preferred height, the body below it (clear of the side and bottom safe
// insets and above the soft keyboard), an optional floating action button
// and bottom bar. Pushed on a navigator that has the back-office hub, it
// shows inside the hub unless it already is inside one.
class PosWorkspace : public QWidget {
  Q_OBJECT

 public:
  PosWorkspace(QWidget* appBar, QWidget* body, QWidget* parent = nullptr);

  void setBackground(const QColor& color);
  void setFloatingActionButton(QWidget* button);
  void setBottomBar(QWidget* bar);

  QWidget* appBar() const;
  QWidget* body() const { return body_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  PosAppBarActions* appBar_;
  QWidget* body_;
  QPointer<QWidget> fab_;
  QPointer<QWidget> bottomBar_;
  QColor background_;
};

}  // namespace tamberlo
