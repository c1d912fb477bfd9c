#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>
#include <string>

namespace tamberlo {

// The till's drawn buttons: rail items, chips, card and stepper buttons,
// the search row's actions. A look, an optional icon and an optional label,
// side by side or stacked; disabled draws at 25 % and takes no taps.
class TillPaintedButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Look { brandFill, white, whiteOutline, ghost, translucent };
  struct Style {
    Look look = Look::brandFill;
    double radius = 14;
    int iconSize = 0;  // 0: no icon
    int fontSize = 14;
    bool bold = true;
    bool stacked = false;  // icon above the label
    int maxLines = 1;
    std::optional<QColor> content;  // icon and label colour
    std::optional<QColor> border;
  };

  // The icon is named as the icon font names it; an empty name takes no room,
  // and a name outside the font keeps its room empty.
  TillPaintedButton(std::string icon, const QString& label, Style style, QWidget* parent = nullptr);

  void setIconName(std::string icon);
  void setLabel(const QString& label);
  void setLook(Look look);
  // Draws and measures the whole button at this scale (the cart header
  // shrinks its row uniformly when it does not fit).
  void setScale(double scale);
  QString label() const { return text(); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor contentColor() const;

  std::string icon_;
  Style style_;
  double scale_ = 1;
};

}  // namespace tamberlo
