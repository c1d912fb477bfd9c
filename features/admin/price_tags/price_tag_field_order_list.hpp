#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "domain/models/price_tags/price_tag_form_config.hpp"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace tamberlo {

// The six fields of the tag in their order, each with a drag handle (the
// only way to move a row) and a switch for its show flag.
class PriceTagFieldOrderList : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(std::vector<PriceTagField>)> reorder;
    std::function<void(PriceTagField, bool)> show;
  };

  explicit PriceTagFieldOrderList(Callbacks callbacks, QWidget* parent = nullptr);

  void present(const std::vector<PriceTagField>& order, const PriceTagFormConfig& form);
  // The order with the field at `from` taken out and put in at `to`.
  static std::vector<PriceTagField> moved(std::vector<PriceTagField> order, int from, int to);

  QWidget* row(PriceTagField field) const { return rows_.at(field).row; }
  QWidget* handle(PriceTagField field) const { return rows_.at(field).handle; }
  QCheckBox* visibility(PriceTagField field) const { return rows_.at(field).show; }
  QLabel* place(PriceTagField field) const { return rows_.at(field).place; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QWidget* row;
    QWidget* handle;
    QLabel* title;
    QLabel* place;
    QCheckBox* show;
  };
  int indexAt(int y) const;

  Callbacks callbacks_;
  QVBoxLayout* layout_;
  std::map<PriceTagField, Row> rows_;
  std::vector<PriceTagField> order_;
  std::optional<int> dragFrom_;
};

}  // namespace tamberlo
