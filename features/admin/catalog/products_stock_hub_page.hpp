#pragma once

#include <functional>
#include <string>

#include "ui/frames/pos_workspace.hpp"

namespace tamberlo {

class AdminHubTile;

// The menu of the catalogue and stock pages: seven tiles, two a row, each
// pushing its route over the hub.
class ProductsStockHubPage : public PosWorkspace {
  Q_OBJECT

 public:
  struct Tile {
    const char* icon;
    const char* title;
    const char* subtitle;
    const char* route;
  };
  static const std::vector<Tile>& tiles();

  explicit ProductsStockHubPage(std::function<void(const std::string& location)> push, QWidget* parent = nullptr);
};

}  // namespace tamberlo
