#pragma once

#include <QString>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "ui/frames/pos_editor_page.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tamberlo {

enum class BillManagementAction { save, returnItems, voidBill };

// What the bill management page closes with.
struct BillManagementResult {
  BillManagementAction action = BillManagementAction::save;
  std::vector<CartLine> lines;  // the edited lines for save
  double billDiscount = 0;
};

// The rights the page is opened with.
struct BillManagementRights {
  bool allowEdit = false;    // editBill
  bool allowReturn = false;  // orders and voidBill
  bool allowVoid = false;    // voidBill
};

// One active bill's corrections (quantities, unit prices, bill discount),
// or the choice to return items or void the whole bill. Changes nothing
// itself: it closes with a result the sale detail page carries out.
class BillManagementPage : public PosEditorPage {
  Q_OBJECT

 public:
  static constexpr const char* kInvalidEdit =
      "จำนวนต้องมากกว่า 0 ราคาและส่วนลดต้องไม่ติดลบ หากต้องการนำสินค้าออกให้ใช้คืน / ยกเลิกรายสินค้า";

  BillManagementPage(Sale sale, BillManagementRights rights, QWidget* parent = nullptr);

  bool canEdit() const;
  bool canVoid() const;
  bool canReturn() const;
  bool dirty() const;
  void save();
  void choose(BillManagementAction action);

  QLineEdit* discountField() const { return discount_; }
  QLabel* errorLabel() const { return error_; }

 private:
  struct Parts {
    QWidget* body = nullptr;
    QPushButton* back = nullptr;
    QPushButton* saveEdits = nullptr;
  };
  BillManagementPage(Sale sale, BillManagementRights rights, Parts parts, QWidget* parent);
  static Parts makeParts();
  void build();
  QWidget* buildEditSection();
  void close(std::optional<BillManagementResult> result);

  Sale sale_;
  BillManagementRights rights_;
  Parts parts_;
  std::vector<CartLine> lines_;
  QLineEdit* discount_ = nullptr;
  QLabel* error_ = nullptr;
  QWidget* editFields_ = nullptr;
  bool editOpen_ = false;
};

// "#,##0.######" as the page writes numbers, with or without grouping.
QString billNumber(double value, bool grouped);
// A field's number; NaN for a text that is not one.
double billNumberOf(const QString& text);

}  // namespace tamberlo
