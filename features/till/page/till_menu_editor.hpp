#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "platform/async/future.hpp"
#include "services/settings/till_menu.hpp"

class QVBoxLayout;

namespace tamberlo {

// "จัดลำดับเมนูหน้าขาย": a working copy of the rail order, moved by the up and
// down arrows (or dragged by a row's handle); "บันทึก" closes with it.
class TillMenuEditor : public QWidget {
  Q_OBJECT

 public:
  explicit TillMenuEditor(std::vector<TillMenu> order, QWidget* parent = nullptr);

  const std::vector<TillMenu>& order() const { return order_; }
  // Removes the entry at `from` and inserts it where it ends at `to`.
  void move(int from, int to);
  void resetToDefault();

 private:
  void rebuild();

  std::vector<TillMenu> order_;
  QVBoxLayout* rows_;
};

// Shows the editor as a dialog; none when cancelled.
Future<std::optional<std::vector<TillMenu>>> showTillMenuEditor(QWidget* context, std::vector<TillMenu> order);

}  // namespace tamberlo
