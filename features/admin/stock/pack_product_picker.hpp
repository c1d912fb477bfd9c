#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"

class QLineEdit;
class QListWidget;

namespace tamberlo {

class BarcodeSearchButton;
class CatalogIndex;
class StockLedger;

// The pack editor's product picker: a search over the catalogue (80 rows at
// most), a scanned or typed barcode choosing its product at once. The
// excluded product (the other side's choice) is never offered.
class PackProductPicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr size_t kPickerRows = 80;

  PackProductPicker(const CatalogIndex& index, const StockLedger& ledger, std::string excludedId,
                    QWidget* parent = nullptr);

  void selectBarcode(const std::string& code);
  QLineEdit* search() const { return search_; }
  QListWidget* list() const { return list_; }

 private:
  void rebuild();
  void choose(const Product& product);

  const CatalogIndex& index_;
  const StockLedger& ledger_;
  std::string excludedId_;
  bool chosen_ = false;
  QLineEdit* search_;
  BarcodeSearchButton* scan_;
  QListWidget* list_;
};

// Opens the picker as a page over `context`; none when it is closed.
Future<std::optional<Product>> pickPackProduct(QWidget* context, const CatalogIndex& index, const StockLedger& ledger,
                                               std::string excludedId, const QString& title);

}  // namespace tamberlo
