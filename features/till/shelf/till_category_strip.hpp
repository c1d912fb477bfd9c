#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "domain/models/catalog/category.hpp"

class QScrollArea;
class QHBoxLayout;

namespace tamberlo {

class ShelfState;

// The till's category strip: scroll buttons either side of one line of
// chips, "หน้าแรก", "ทั้งหมด", then the categories; in arrange mode each
// category chip carries its number and move arrows.
class TillCategoryStrip : public QWidget {
  Q_OBJECT

 public:
  // Asks for a category's new 1-based position (the position dialog).
  using AskPosition = std::function<void(const Category& category, int index, int total)>;

  TillCategoryStrip(ShelfState& shelf, AskPosition askPosition, QWidget* parent = nullptr);

  void rebuild();
  void scrollCats(int distance = 220);
  QScrollArea* chips() const { return scroll_; }

 private:
  QWidget* chip(const QString& label, const std::string& key, const char* icon);
  QWidget* arrangeChip(const Category& category, int index, int total, bool selected);

  ShelfState& shelf_;
  AskPosition askPosition_;
  QScrollArea* scroll_;
  QWidget* row_ = nullptr;
};

}  // namespace tamberlo
