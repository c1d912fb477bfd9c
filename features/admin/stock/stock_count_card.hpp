#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

class QBoxLayout;
class QLineEdit;

namespace tamberlo {

class CatalogIndex;
class ElidedLabel;
class StockCountSheet;

// One product of the stock count: its name and who counted it, the cost,
// price and profit cells, and the stock on record, count and difference.
// Narrower than 720 px each label stands above its value and the money cells
// above the stock cells; from 720 px each label stands in front of its value
// and the two groups sit side by side. Typed values live in the sheet: a card
// only shows them, so cards are made for the rows in view alone.
class StockCountCard : public QWidget {
  Q_OBJECT

 public:
  enum Field { counted, cost, price };
  using OnText = std::function<void(const std::string& productId, Field field, const QString& text)>;

  static constexpr int kWideFrom = 720;
  // The row a card takes, divider included.
  static int rowHeight(bool wide) { return wide ? 132 : 222; }

  StockCountCard(const CatalogIndex& index, const StockCountSheet& sheet, std::string productId, bool wide,
                 OnText onText, QWidget* parent = nullptr);

  const std::string& productId() const { return productId_; }
  bool wide() const { return wide_; }
  QLineEdit* field(Field which) const { return fields_[which]; }
  // The name, counted-by, profit, stock and difference texts from the sheet.
  void refresh();
  // The fields from the sheet; a field being typed in keeps its text while
  // it reads as the sheet's value, or always with `keepFocused`.
  void syncFields(bool keepFocused = false);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* makeField(Field which);
  QBoxLayout* cell(const QString& label, QWidget* value);
  void setWide(bool wide);
  QString fieldText(Field which) const;

  const CatalogIndex& index_;
  const StockCountSheet& sheet_;
  std::string productId_;
  OnText onText_;
  bool wide_ = false;
  ElidedLabel* name_ = nullptr;
  ElidedLabel* by_ = nullptr;
  ElidedLabel* profit_ = nullptr;
  ElidedLabel* onRecord_ = nullptr;
  ElidedLabel* difference_ = nullptr;
  std::array<QLineEdit*, 3> fields_{};
  std::vector<QBoxLayout*> cells_;
  std::vector<ElidedLabel*> labels_;
  QBoxLayout* groups_ = nullptr;
};

}  // namespace tamberlo
