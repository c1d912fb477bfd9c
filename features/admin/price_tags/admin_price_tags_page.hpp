/*
 * Declares the page that gathers a list of products with a tag count each and turns it into a
 * label run or a PDF. The choice lives in selection_, while busy_, running_ and job_ hold the
 * state of the work under way, so what the widgets show can be rebuilt from these members. The
 * accessors hand out that state and the child widgets without passing ownership.
 */
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "features/admin/price_tags/price_tag_selection.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tamberlo {

class FileDialogs;
class PdfPrintDialog;
class PosSpinner;
class PriceTagList;
class PriceTagListModel;
class StickerPrintJob;

// Holds references, so whatever they refer to must outlive the page, and the struct can be copied
// but not assigned. Only push is held by value.
struct AdminPriceTagsPageServices {
  TillSharedState& shared;
  // The label printers a print run goes to.
  NiimbotStickerPrinter& niimbot;
  DirectStickerPrinter& direct;
  Scheduler& scheduler;
  FileDialogs& fileDialogs;
  PdfPrintDialog& printDialog;
  // Opens a page over this one.
  std::function<void(const std::string& location)> push;
};

// Picks products, sets how many tags each gets, and prints them on this
// device's label printer or shares them as one PDF.
class AdminPriceTagsPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "ทำป้ายราคา";

  explicit AdminPriceTagsPage(AdminPriceTagsPageServices services, QWidget* parent = nullptr);
  ~AdminPriceTagsPage() override;

  void toggle(const std::string& id);
  void setCopies(const std::string& id, int copies);
  void removeProduct(const std::string& id);
  void scanProduct(const std::string& code);
  void clearList();
  void print();
  void share();
  void showSizeCheck();

  bool busy() const { return busy_; }
  bool running() const { return running_; }
  // Null until a job has been assigned. Copy the pointer to keep the job alive beyond the page's
  // own hold on it.
  const std::shared_ptr<StickerPrintJob>& job() const { return job_; }
  const PriceTagSelection& selection() const { return selection_; }
  QLineEdit* searchField() const { return search_; }
  QLabel* summary() const { return summary_; }
  QLabel* emptyLine() const { return empty_; }
  QPushButton* sizeCheckButton() const { return sizeCheck_; }
  QLabel* scanWarning() const { return scanWarning_; }
  QPushButton* shareOrStopButton() const { return left_; }
  QPushButton* printButton() const { return print_; }
  PriceTagList* list() const { return list_; }
  PriceTagListModel* listModel() const { return model_; }
  QWidget* header() const { return header_; }
  QWidget* card() const { return card_; }

 private:
  QWidget* buildHeader();
  QWidget* buildBottomBar();
  QWidget* buildRow(const PriceTagRow& row, bool narrow);
  QWidget* copyControls(const std::string& id, int copies);
  void rebuild();
  void refreshControls();
  void showCard();
  void notice(const QString& text);
  void run(std::function<Future<void>()> action);
  // Takes the settings, the tag jobs and the shared job by value, so a caller's locals need not
  // last until the future completes.
  Future<void> printRun(ShopSettings settings, std::vector<PriceTagJob> jobs, std::shared_ptr<StickerPrintJob> job);
  bool jobActive() const;

  AdminPriceTagsPageServices services_;
  PriceTagSelection selection_;
  bool busy_ = false;
  bool running_ = false;
  std::shared_ptr<StickerPrintJob> job_;
  // Declared after job_, so it is destroyed first, while the page still holds the job.
  Subscription jobListener_;
  // Lives on the heap, so that work which outlasts the page can hold a weak pointer to it instead
  // of reading a member of a deleted object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QToolButton* printer_ = nullptr;
  QWidget* header_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* scan_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* form_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* sizeCheck_ = nullptr;
  QLabel* scanWarning_ = nullptr;
  QVBoxLayout* cardSlot_ = nullptr;
  // Turns null by itself when Qt deletes the card, so card() can return null. The raw pointers
  // around it give no such signal.
  QPointer<QWidget> card_;
  PriceTagListModel* model_ = nullptr;
  PriceTagList* list_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* left_ = nullptr;
  QPushButton* print_ = nullptr;
  PosSpinner* spinner_ = nullptr;
};

}  // namespace tamberlo
