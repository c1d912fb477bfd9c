#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/bills/buyer_info.hpp"

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace tamberlo {

class MemorySaleQueue;
class TaxBuyerListModel;
class TaxBuyerStore;

// What the buyer form reads: the book, the sale queue its past buyers are
// imported from, and the session's shop (empty without a session).
struct BuyerInfoServices {
  TaxBuyerStore& book;
  MemorySaleQueue& queue;
  Scheduler& scheduler;
  std::string storeId;
};

// The tax invoice's buyer form: the shop's book searched or browsed, or a
// buyer typed anew; a tax id of ten digits or more found in the book fills
// the other fields. Closes with the texts as typed and the chosen output.
class BuyerInfoPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "ข้อมูลผู้ซื้อสำหรับใบกำกับภาษี";
  // Matches the form lists at most.
  static constexpr int kShownMatches = 12;

  BuyerInfoPage(BuyerInfoServices services, BuyerInfo initial, QWidget* parent = nullptr);
  ~BuyerInfoPage() override;

  // Imports the shop's past buyers and looks the tax id up; runs once the
  // form's fields are in place, after its first frame.
  Future<void> bootDirectory();
  void lookup();
  void applyBuyer(const TaxBuyer& buyer, std::optional<QString> hint = std::nullopt, bool preserveTaxInput = false);
  void submit(BuyerInvoiceAction action);
  bool loading() const { return loading_; }
  QString hint() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildFields();
  void refreshMatches();
  Future<void> openPastBuyerPicker();
  void setLoading(bool loading);

  BuyerInfoServices services_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* taxId_ = nullptr;
  QPlainTextEdit* address_ = nullptr;
  QLineEdit* branch_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* hint_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* pastBuyers_ = nullptr;
  QWidget* matchesBlock_ = nullptr;
  QLabel* noMatch_ = nullptr;
  TaxBuyerListModel* matches_ = nullptr;
  QListView* matchList_ = nullptr;
  std::optional<QString> hintText_;
  bool loading_ = false;
  bool shown_ = false;
  bool booted_ = false;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

// The shop's whole book, searched; closes with the buyer tapped.
class PastBuyerSearchPage : public QWidget {
  Q_OBJECT

 public:
  PastBuyerSearchPage(TaxBuyerStore& book, std::string storeId, QWidget* parent = nullptr);
  TaxBuyerListModel* model() const { return model_; }

 private:
  void refresh();

  TaxBuyerStore& book_;
  std::string storeId_;
  QLineEdit* search_ = nullptr;
  TaxBuyerListModel* model_ = nullptr;
  QLabel* empty_ = nullptr;
};

}  // namespace tamberlo
