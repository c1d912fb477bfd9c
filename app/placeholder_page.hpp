#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace tamberlo {

class PosChromeAppBar;

// Stands where a screen of a later release will be: the shared app bar with
// the screen's title and a line naming the screen. The back-office hub's
// stand-in shows the routed page beside it as its detail.
// Its back control returns to the page beneath it; a page alone on its
// navigator calls `leave` instead (the router goes back where it came from).
// Inside the hub's detail pane the hub's own back control serves.
class PlaceholderPage : public QWidget {
  Q_OBJECT

 public:
  PlaceholderPage(const QString& title, const QString& screenName, QWidget* detail = nullptr,
                  std::function<void()> leave = {}, QWidget* parent = nullptr);

  PosChromeAppBar* appBar() const { return appBar_; }

  const QString& title() const { return title_; }
  const QString& screenName() const { return screenName_; }
  QWidget* detail() const { return detail_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void goBack();

  QString title_;
  QString screenName_;
  QWidget* detail_;
  std::function<void()> leave_;
  PosChromeAppBar* appBar_;
};

}  // namespace tamberlo
