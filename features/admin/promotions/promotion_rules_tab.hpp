#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/promotions/promotion.hpp"
#include "features/admin/promotions/promotion_stores.hpp"
#include "platform/async/future.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class Scheduler;

// The promotion rules of the shop, one card per rule, with the store's
// status line, the add button and the sync button. A change the store
// refuses is told as a notice and the cards keep the stored state.
class PromotionRulesTab : public QWidget {
  Q_OBJECT

 public:
  PromotionRulesTab(PromotionStores stores, Scheduler& scheduler, std::function<std::vector<Category>()> categories,
                    QWidget* parent = nullptr);

  static QString statusLine(const std::optional<std::string>& message, bool loaded, size_t pendingCount);

  QLabel* status() const { return status_; }
  QToolButton* syncButton() const { return sync_; }
  QPushButton* addButton() const { return add_; }
  QLabel* emptyText() const { return empty_; }
  // The cards' summaries, in list order.
  QStringList summaries() const;
  QWidget* card(const std::string& id) const;

  Future<void> pickTypeThenEdit();
  Future<void> editRule(std::optional<Promotion> existing, std::optional<PromoType> type);
  // Stores a rule the editor built; false after telling the refusal.
  Future<bool> storeRule(Promotion rule);
  void setEnabled(const Promotion& rule, bool on);
  Future<void> confirmRemove(Promotion rule);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void rebuildWhenShown();
  QWidget* ruleCard(const Promotion& rule, const std::vector<Category>& categories);
  void tellRefusal(std::exception_ptr error);

  PromotionStores stores_;
  Scheduler& scheduler_;
  std::function<std::vector<Category>()> categories_;
  QLabel* status_;
  QToolButton* sync_;
  QPushButton* add_;
  QStackedWidget* stack_;
  QLabel* empty_;
  QWidget* cards_;
  QVBoxLayout* cardsLayout_;
  bool stale_ = false;
};

}  // namespace tamberlo
