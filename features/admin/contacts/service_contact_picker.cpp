/*
 * Lets the user choose one saved contact of a given kind. The sheet keeps the contacts it shows in
 * shown_ and rebuilds both that vector and the list widget in refill(), which runs once at
 * construction, on each change of the search text and on each notice from the store. A tap turns
 * the row number back into a contact and pops the route with it; the close button pops with no
 * value. The navigator is looked up from the page at the moment of the click.
 */
#include "features/admin/contacts/service_contact_picker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "services/tax/service_contact_store.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The picker's body: a header with its close button, the search and the
// contacts of one kind, following the store while open.
class ServiceContactPickerSheet : public QWidget {
 public:
  ServiceContactPickerSheet(QWidget* pageContext, ServiceContactStore& store, std::string storeId, ShopServiceKind kind)
      : store_(store), storeId_(std::move(storeId)), kind_(kind) {
    setObjectName("service_contact_picker");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel("เลือกจากสมุดผู้ติดต่อ");
    PosTheme::thai(pos_colors::color(pos_colors::kInk), 16, 800).applyTo(title);
    header->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName("service_contact_picker_close");
    close->setToolTip("ปิด");
    close->setIcon(materialIcon("close", pos_colors::color(pos_colors::kSlate), 22));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [pageContext] {
      if (PosNavigator* navigator = PosNavigator::of(pageContext)) navigator->pop();
    });
    header->addWidget(close);
    column->addLayout(header);
    search_ = new QLineEdit;
    search_->setObjectName("service_contact_picker_search");
    search_->setPlaceholderText("ค้นหาชื่อ / เบอร์ / บัญชี / เลขบิล");
    search_->setMinimumHeight(44);
    search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
    column->addWidget(search_);
    empty_ = new QLabel(storeId_.empty() ? "ยังไม่ได้เข้าสู่ระบบร้าน" : "ไม่พบผู้ติดต่อ");
    empty_->setObjectName("service_contact_picker_empty");
    empty_->setAlignment(Qt::AlignCenter);
    PosTheme::thai(pos_colors::color(pos_colors::kSlate), 14).applyTo(empty_);
    column->addWidget(empty_);
    list_ = new QListWidget;
    list_->setObjectName("service_contact_picker_list");
    list_->setSpacing(3);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFont(PosTheme::thai(std::nullopt, 14).font());
    column->addWidget(list_, 1);
    connect(list_, &QListWidget::itemClicked, this, [this, pageContext](QListWidgetItem* item) {
      const int row = list_->row(item);
      // Row numbers index shown_ directly, which holds because refill() rewrites both together.
      // The check keeps a row outside the vector from being read.
      if (row < 0 || row >= int(shown_.size())) return;
      if (PosNavigator* navigator = PosNavigator::of(pageContext)) navigator->pop(shown_[row]);
    });
    connect(search_, &QLineEdit::textChanged, this, [this] { refill(); });
    watch_ = store_.listen([this] { refill(); });
    // The sheet takes 72% of the usable screen height, so 1000 pixels give 720. The height is
    // fixed so that the sheet does not jump as the number of matches changes.
    if (QScreen* screen = pageContext->screen()) setFixedHeight(int(screen->availableGeometry().height() * 0.72));
    // Neither the search text nor the store has changed yet, so the first fill is made by hand.
    refill();
    search_->setFocus();
  }

  const std::vector<ServiceContact>& shown() const { return shown_; }

 private:
  void refill() {
    // Without a shop id the store is not asked at all, and the empty label, whose text was chosen
    // for this case in the constructor, stands in for the list.
    shown_ = storeId_.empty() ? std::vector<ServiceContact>{}
                              : store_.search(storeId_, search_->text().toStdString(), kind_);
    list_->clear();
    for (const ServiceContact& contact : shown_) {
      // One item holds both texts on two lines, so that a contact remains a single row and the row
      // number still matches shown_.
      list_->addItem(qs(contact.title()) + "\n" + qs(contact.subtitle()));
    }
    empty_->setVisible(shown_.empty());
    list_->setVisible(!shown_.empty());
  }

  ServiceContactStore& store_;
  std::string storeId_;
  ShopServiceKind kind_;
  QLineEdit* search_;
  QLabel* empty_;
  QListWidget* list_;
  std::vector<ServiceContact> shown_;
  // Declared last and so destroyed first, before the contacts and the search state that refill()
  // works on.
  Subscription watch_;
};

}  // namespace

Future<std::optional<ServiceContact>> showServiceContactPicker(QWidget* context, ServiceContactStore& store,
                                                               const std::string& storeId, ShopServiceKind kind) {
  // With nowhere to push the page, the caller gets a future that already holds no contact.
  if (!PosNavigator::of(context)) return Future<std::optional<ServiceContact>>::value({});
  // The store is captured by reference and must outlive the page; the shop id and the kind are
  // copied.
  return showPosSelectionPage<ServiceContact>(context, "เลือกผู้ติดต่อ", [&store, storeId, kind](QWidget* page) {
    return new ServiceContactPickerSheet(page, store, storeId, kind);
  });
}

}  // namespace tamberlo
