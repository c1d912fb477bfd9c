#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/catalog/central_product.hpp"
#include "domain/models/catalog/product.hpp"
#include "features/admin/catalog/product_edit_form.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "services/catalog/product_archive_service.hpp"
#include "services/catalog/product_save_service.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "ui/frames/pos_workspace.hpp"

class QBoxLayout;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

namespace tamberlo {

class HttpClient;
class ImagePicker;
class PosChip;
class ProductImageCodec;
class ProductOptionToggle;
class ProductPhotoCard;
class ProductProfitHintView;
class Scheduler;

// What the product editor reaches.
struct ProductEditServices {
  // The session and the catalogue.
  TillSharedState& shared;
  StaffAccess access;
  StockLedger& ledger;
  const Clock& clock;
  // Whether the till's cart holds a line of the product.
  std::function<bool(const std::string& productId)> inCart;
  ProductSaveService saver;
  ProductArchiveService archiver;
  Scheduler& scheduler;
  ProductImageCodec& codec;
  std::shared_ptr<ImagePicker> picker;
  // Photos at a web address.
  HttpClient* pictures = nullptr;
  // The till's category list, stored categories and those products name.
  std::function<std::vector<Category>()> systemCategories;
  // The central catalogue: loaded, then looked up by barcode.
  std::function<Future<void>()> hydratePlatform;
  std::function<std::optional<CentralProduct>(const std::string& code)> lookupCentral;
  // The camera scanner: the trimmed code, or none.
  std::function<Future<std::optional<std::string>>(QWidget* context)> scanBarcode;
};

// Creates, changes or archives one product of the shop's catalogue. A save
// waits until the product is stored on this device (never for the cloud):
// a refused write keeps the page and the form as typed, and the catalogue
// and the stock as they were. Pops with true after a save or an archive.
class ProductEditPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 860;
  static const std::vector<const char*>& unitChoices();

  ProductEditPage(ProductEditServices services, std::optional<Product> product, QWidget* parent = nullptr);
  ~ProductEditPage() override;

  void save();
  void archive();
  bool canDelete() const;
  void addTier();
  void scanBarcode();
  void generateBarcode();
  void lookupProductInfo();
  void pickPhoto(bool camera);
  void cropPhoto();
  void removePhoto();
  void setExpiry(std::optional<DateTime> date);
  void chooseVat();

  const ProductEditForm& form() const { return form_; }
  bool saving() const { return saving_; }
  bool photoBusy() const { return photoBusy_; }
  bool wide() const { return wide_; }
  const std::optional<QByteArray>& photoBytes() const { return photoBytes_; }
  ProductProfitHintView* profitHint() const { return profit_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* deleteButton() const { return deleteButton_; }
  QWidget* vatNotice() const { return vatNotice_; }
  QWidget* tierCard() const { return tierCard_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildUpper();
  void buildLower();
  void placePhoto();
  QWidget* buildFields();
  QWidget* buildBottomBar();
  QLineEdit* textField(const char* name, const QString& label, const QString& hint, std::string ProductEditForm::*text,
                       QVBoxLayout* into, const QString& helper = {});
  QWidget* buildExpiryBox();
  QWidget* buildUnitChips();
  QWidget* buildTierCard();
  QWidget* buildToggles();
  ProductOptionToggle* toggle(const QString& label, bool ProductEditForm::*flag, QVBoxLayout* into);
  void pickExpiry();
  void refreshCategoryNames();
  void refresh();
  void refreshUpper(bool blocked);
  void refreshLower();
  void refreshTiers();
  void setSaving(bool saving);
  void setPhotoBusy(bool busy);
  void setTextOf(QLineEdit* field, const std::string& text);
  void setFormText(std::string ProductEditForm::*text, QLineEdit* field, const std::string& value);
  void notice(const QString& text, std::chrono::milliseconds duration = std::chrono::seconds(4));
  Future<void> runSave();
  Future<void> runArchive();
  Future<void> runPick(bool camera);
  Future<void> runCrop();
  Future<void> runLookup();
  Future<void> runGenerate();
  static void undoArchive(ProductEditServices services, std::string storeId, Product product);
  std::string sessionStoreId() const;

  ProductEditServices services_;
  std::optional<Product> product_;
  ProductEditForm form_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool saving_ = false;
  bool photoBusy_ = false;
  bool wide_ = false;
  // The whole form is on the page (it comes over the turns after the push).
  bool built_ = false;
  std::optional<QByteArray> photoBytes_;

  QBoxLayout* columns_ = nullptr;
  ProductPhotoCard* photoCard_ = nullptr;
  QWidget* photoSide_ = nullptr;
  QWidget* fields_ = nullptr;
  QVBoxLayout* fieldColumn_ = nullptr;
  QLineEdit* barcode_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* cost_ = nullptr;
  QLineEdit* price_ = nullptr;
  QLineEdit* stock_ = nullptr;
  QLineEdit* unit_ = nullptr;
  QLineEdit* category_ = nullptr;
  QLineEdit* source_ = nullptr;
  QLineEdit* tierQty_ = nullptr;
  QLineEdit* tierPrice_ = nullptr;
  QLineEdit* promoPrice_ = nullptr;
  QStringListModel* categoryNames_ = nullptr;
  QCompleter* categoryCompleter_ = nullptr;
  ProductProfitHintView* profit_ = nullptr;
  QLabel* expiryText_ = nullptr;
  QWidget* expiryClear_ = nullptr;
  std::vector<PosChip*> unitChips_;
  QWidget* tierCard_ = nullptr;
  QVBoxLayout* tierRows_ = nullptr;
  QWidget* promoBox_ = nullptr;
  QWidget* vatNotice_ = nullptr;
  ProductOptionToggle* vatToggle_ = nullptr;
  QPushButton* generate_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
};

// Pushes the editor for `product` (none: a new one) over `context`; true
// after a save or an archive, false when left with back.
Future<bool> openProductEditor(QWidget* context, ProductEditServices services, std::optional<Product> product);

}  // namespace tamberlo
