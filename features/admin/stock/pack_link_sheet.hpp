#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class CatalogIndex;
class StockLedger;

// The pack link editor: the pack's unit word, the pack and piece products
// (each through the product picker) and the pieces in one pack. Saving hands
// the four to `save` and closes the page.
class PackLinkSheet : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(const Product& pack, const Product& piece, double qty, const std::string& unit)>;
  struct Initial {
    Product pack;
    Product piece;
    double qty = 0;
  };
  static constexpr const char* kUnits[] = {"ลัง", "แพ็ค", "กล่อง"};

  PackLinkSheet(const CatalogIndex& index, const StockLedger& ledger, Save save, std::optional<Initial> initial = {},
                QWidget* parent = nullptr);

  void setPack(const Product& product);
  void setPiece(const Product& product);
  void setUnit(const QString& unit);
  void save();

  QLineEdit* qtyField() const { return qty_; }
  QPushButton* packTile() const { return packTile_; }
  QPushButton* pieceTile() const { return pieceTile_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* example() const { return example_; }
  const QString& unit() const { return unit_; }

  // Pieces per pack as the field shows them: at most three decimals, no grouping.
  static QString qtyText(double qty);

 private:
  void pick(bool packSide);
  void refresh();
  void notice(const QString& text);

  const CatalogIndex& index_;
  const StockLedger& ledger_;
  Save onSave_;
  std::optional<Product> pack_;
  std::optional<Product> piece_;
  QString unit_ = "แพ็ค";
  std::vector<QPushButton*> unitChips_;
  QPushButton* packTile_;
  QPushButton* pieceTile_;
  QLabel* qtyLabel_;
  QLineEdit* qty_;
  QLabel* example_;
  QPushButton* save_;
};

}  // namespace tamberlo
