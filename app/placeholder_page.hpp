#pragma once

#include <QString>
#include <QWidget>

namespace tamberlo {

// Stands where a screen of a later release will be: the shared app bar with
// the screen's title and a line naming the screen. The back-office hub's
// stand-in shows the routed page beside it as its detail.
class PlaceholderPage : public QWidget {
  Q_OBJECT

 public:
  PlaceholderPage(const QString& title, const QString& screenName, QWidget* detail = nullptr,
                  QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const QString& screenName() const { return screenName_; }
  QWidget* detail() const { return detail_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString screenName_;
  QWidget* detail_;
};

}  // namespace tamberlo
