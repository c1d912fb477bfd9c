#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace tamberlo {

class WrapLayout;

// The card-like row of every record list. A trailing row of action buttons
// (a content-sized horizontal row with nothing flexible in it) moves under
// the title when the tile is narrow: below 400, or below 600 with text scaled
// above 1.5.
class PosRecordTile : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    bool card = true;
    QWidget* leading = nullptr;
    QWidget* title = nullptr;
    QWidget* subtitle = nullptr;
    QWidget* trailing = nullptr;
    std::function<void()> onTap;
    // A long press; on the desktop also a right click.
    std::function<void()> onLongPress;
    std::optional<QMargins> contentPadding;
    std::optional<bool> dense;
    bool threeLine = false;
    std::optional<QColor> tileColor;
    std::optional<double> cornerRadius;
  };

  explicit PosRecordTile(Options options, QWidget* parent = nullptr);

  // Themed texts for the title and subtitle slots.
  static QLabel* titleText(const QString& text);
  static QLabel* subtitleText(const QString& text);
  // Whether `trailing` is a row of actions that may move under the title.
  static bool isActionRow(const QWidget* trailing);

  QMargins contentPadding() const { return padding_; }
  bool actionsBelow() const { return below_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void arrange();
  void moveActions(bool below);
  QMargins outerMargin() const;
  void shrinkTexts();

  Options options_;
  QMargins padding_;
  bool actionRow_ = false;
  bool below_ = false;
  QHBoxLayout* tileRow_;
  QWidget* actionsHolder_;
  WrapLayout* actions_;
};

}  // namespace tamberlo
