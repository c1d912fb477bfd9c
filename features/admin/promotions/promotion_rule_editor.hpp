#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/promotions/promotion.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class LabelledNumberField;
class Clock;
class Scheduler;

// The form of one promotion rule, new or edited; its kind is fixed.
// "บันทึก" hands the complete rule to `store` and closes its page with it
// once stored; a refusal leaves the form as typed for another try.
class PromotionRuleEditor : public QWidget {
  Q_OBJECT

 public:
  struct Services {
    TillSharedState& shared;
    const Clock& clock;
    Scheduler& scheduler;
    // The till's categories, worked out again at each catalogue change.
    std::function<std::vector<Category>()> categories;
    // True once the rule is stored; false after telling why not.
    std::function<Future<bool>(Promotion rule)> store;
  };
  struct LadderRow {
    QWidget* box;
    LabelledNumberField* qty;
    LabelledNumberField* percent;
    LabelledNumberField* amount;
    QToolButton* remove;
  };

  PromotionRuleEditor(Services services, std::optional<PromoType> type, std::optional<Promotion> existing,
                      QWidget* parent = nullptr);

  // The rule the form holds, or none after telling what is missing.
  std::optional<Promotion> build();
  // Builds, stores and, once stored, closes the page with the rule.
  Future<void> save();
  // A minute of the day from the hour and minute texts, each clamped.
  static int64_t toMinutes(const QString& hour, const QString& minute);

  PromoType type() const { return type_; }
  QLineEdit* name() const { return name_; }
  QCheckBox* enabled() const { return enabled_; }
  LabelledNumberField* field(const char* key) const;
  const std::vector<LadderRow>& ladderRows() const { return ladderRows_; }
  QPushButton* addLadderRow() const { return addStep_; }
  QComboBox* category() const { return category_; }
  const std::optional<std::string>& categoryId() const { return categoryId_; }
  const std::vector<std::string>& productIds() const { return productIds_; }
  const std::optional<std::string>& giftProductId() const { return giftProductId_; }
  QPushButton* pickProducts() const { return pickProducts_; }
  QPushButton* pickGift() const { return giftRow_; }
  QPushButton* saveButton() const { return save_; }
  // The chips' product names, in catalogue order.
  QStringList chipNames() const;

 private:
  LabelledNumberField* numField(const char* key, const QString& text, const QString& label);
  void addKindFields(QVBoxLayout* layout);
  QWidget* productPicker(const QString& heading);
  QWidget* giftPicker();
  QWidget* ladderBlock();
  void appendLadderRow(const QString& qty, const QString& percent, const QString& amount);
  void removeLadderRow(size_t i);
  void renumberLadder();
  void onCatalogChanged();
  void refreshChips();
  void refreshGift();
  void refreshCategories();

  Services services_;
  PromoType type_;
  std::optional<Promotion> existing_;
  bool saving_ = false;
  QLineEdit* name_ = nullptr;
  QCheckBox* enabled_ = nullptr;
  std::vector<std::pair<const char*, LabelledNumberField*>> fields_;
  std::vector<LadderRow> ladderRows_;
  QWidget* ladder_ = nullptr;
  QVBoxLayout* ladderLayout_ = nullptr;
  QPushButton* addStep_ = nullptr;
  QComboBox* category_ = nullptr;
  std::optional<std::string> categoryId_;
  std::vector<std::string> productIds_;
  std::optional<std::string> giftProductId_;
  QWidget* chips_ = nullptr;
  QPushButton* pickProducts_ = nullptr;
  QPushButton* giftRow_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace tamberlo
