#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "features/admin/catalog/product_match_model.hpp"
#include "platform/async/future.hpp"

class QLineEdit;
class QListView;
class QPushButton;

namespace tamberlo {

class CatalogProviders;
class Scheduler;

// The box of both choosers, at least 420 × 420 and growing with the page:
// the search field with the camera scan, over the matching products.
class ProductChooserBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 420;
  static constexpr int kWidest = 720;

  ProductChooserBox(CatalogProviders& catalog, Scheduler& scheduler, const ProductIdSelection* ticks,
                    QWidget* parent = nullptr);

  QLineEdit* search() const { return search_; }
  QListView* list() const { return list_; }
  ProductMatchModel* model() const { return model_; }

 private:
  QLineEdit* search_;
  QListView* list_;
  ProductMatchModel* model_;
};

// Chooses a set of products; works on a copy of the ids chosen so far.
class ProductMultiPickDialog : public QWidget {
  Q_OBJECT

 public:
  ProductMultiPickDialog(CatalogProviders& catalog, Scheduler& scheduler, const std::vector<std::string>& chosen,
                         QWidget* parent = nullptr);

  ProductChooserBox* box() const { return box_; }
  QPushButton* confirm() const { return confirm_; }
  QPushButton* cancel() const { return cancel_; }
  std::vector<std::string> selection() const;
  void toggle(const std::string& productId);

 private:
  ProductIdSelection sel_;
  ProductChooserBox* box_;
  QPushButton* cancel_;
  QPushButton* confirm_;
};

// Chooses the one gift product.
class ProductSinglePickDialog : public QWidget {
  Q_OBJECT

 public:
  ProductSinglePickDialog(CatalogProviders& catalog, Scheduler& scheduler, QWidget* parent = nullptr);

  ProductChooserBox* box() const { return box_; }
  QPushButton* cancel() const { return cancel_; }

 private:
  ProductChooserBox* box_;
  QPushButton* cancel_;
};

// Each pushes its chooser as a page; none when it was left without a choice.
Future<std::optional<std::vector<std::string>>> pickProducts(QWidget* context, CatalogProviders& catalog,
                                                             Scheduler& scheduler,
                                                             const std::vector<std::string>& chosen);
Future<std::optional<std::string>> pickGiftProduct(QWidget* context, CatalogProviders& catalog, Scheduler& scheduler);

}  // namespace tamberlo
