#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <string>

#include "ui/controls/pos_spinner.hpp"

namespace tamberlo {

class Scheduler;

// An icon with a status dot: a square of the icon size plus 4, the icon at
// its lower left and a 12 × 12 dot with a white rim at its upper right. The
// dot is a child named by the given key. Busy shows a small white spinner in
// the icon's place.
class HeaderStatusIcon : public QWidget {
  Q_OBJECT

 public:
  HeaderStatusIcon(Scheduler& scheduler, std::string icon, QColor dot, const QString& dotKey, int iconSize = 26,
                   QWidget* parent = nullptr);

  void setIcon(std::string icon);
  void setDotColor(const QColor& color);
  void setBusy(bool busy);
  const std::string& icon() const { return icon_; }
  QColor dotColor() const;
  bool busy() const { return spinner_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect iconBox() const;

  Scheduler& scheduler_;
  std::string icon_;
  int iconSize_;
  QWidget* dot_;
  QPointer<PosSpinner> spinner_;
};

}  // namespace tamberlo
