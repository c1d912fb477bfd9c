#pragma once

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/icons/material_icons.hpp"

namespace tamberlo {

// A card-like menu entry of the back-office hubs: icon box, title, up to two
// lines of subtitle and a chevron; the whole card takes the tap. `route`
// serves the hub's side menu only. The icon is named as the icon font names
// it; a name outside the font leaves the icon box empty.
class AdminHubTile : public QAbstractButton {
  Q_OBJECT

 public:
  AdminHubTile(std::string icon, QString title, QString subtitle, std::function<void()> onTap,
               std::optional<std::string> route = std::nullopt, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const QString& subtitle() const { return subtitle_; }
  const std::optional<std::string>& route() const { return route_; }
  // The subtitle's lines at the tile's present width.
  QStringList subtitleLinesShown() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {120, 88}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF textBox(double width) const;
  int subtitleHeight(double textWidth) const;

  std::optional<MaterialIcon> icon_;
  QString title_;
  QString subtitle_;
  std::optional<std::string> route_;
};

// Columns for a grid of the given width: with a minimum tile width as many
// as fit with 10 px gaps, else the shop's responsive count; 1 to maxColumns.
int adminHubGridColumns(double width, std::optional<double> minTileWidth, int maxColumns = 3);

// Tiles in rows of equal cells, 10 px apart; a short last row keeps the
// cell width of the rows above; a row is as high as its tallest tile.
class AdminHubTileGrid : public QWidget {
  Q_OBJECT

 public:
  AdminHubTileGrid(std::vector<QWidget*> tiles, int maxColumns = 3, std::optional<double> minTileWidth = std::nullopt,
                   QWidget* parent = nullptr);

  int columns() const { return adminHubGridColumns(width(), minTileWidth_, maxColumns_); }
  const std::vector<QWidget*>& tiles() const { return tiles_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Lays out (when `place`) and answers the height the tiles take.
  int arrange(int width, bool place) const;

  std::vector<QWidget*> tiles_;
  int maxColumns_;
  std::optional<double> minTileWidth_;
};

// Rows of two equal cells, each followed by 10 px, for a caller's own
// scrolling list; the right cell of an odd last row is empty.
std::vector<QWidget*> adminHubTwoColumnRows(const std::vector<QWidget*>& tiles);

}  // namespace tamberlo
