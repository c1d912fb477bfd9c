#pragma once

#include <QString>
#include <optional>
#include <string>

#include "domain/models/shop/delivery_courier.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class DeliveryCourierStore;

// Adds or edits one courier; pops with it after the checks pass, with
// nothing on back. It stores nothing itself.
class CourierEditorPage : public PosWorkspace {
  Q_OBJECT

 public:
  CourierEditorPage(const DeliveryCourierStore& store, std::string storeId, std::optional<DeliveryCourier> existing,
                    QWidget* parent = nullptr);

  // The value field's number: trimmed, commas dropped, 0 when not a number.
  static double commissionValue(const QString& text);
  // 30 → "30", 12.5 → "12.5".
  static QString valueText(double value);

  void save();

 private:
  void setKind(CourierCommissionKind kind);

  const DeliveryCourierStore& store_;
  std::string storeId_;
  std::optional<DeliveryCourier> existing_;
  CourierCommissionKind kind_;
  QLineEdit* name_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* value_ = nullptr;
  QLabel* valueLabel_ = nullptr;
  QLabel* valueSuffix_ = nullptr;
  QPushButton* percent_ = nullptr;
  QPushButton* fixed_ = nullptr;
};

}  // namespace tamberlo
