/*
 * Opens a page listing one shop's contacts of a single service kind and answers with the one
 * tapped. The list is read once, before the page is built, so contacts added while it is open
 * don't appear.
 */
#include "features/admin/service_contact_picker.hpp"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "services/tax/service_contact_store.hpp"
#include "ui/pos_chrome_app_bar.hpp"
#include "ui/pos_navigator.hpp"
#include "ui/pos_workspace.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {

Future<std::optional<ServiceContact>> showServiceContactPicker(QWidget* context, ServiceContactStore& store,
                                                               const std::string& storeId, ShopServiceKind kind) {
  PosNavigator* navigator = PosNavigator::rootOf(context);
  // Without a navigator there is nowhere to show the page, so the caller gets a finished future
  // with no contact.
  if (!navigator) return Future<std::optional<ServiceContact>>::value({});
  const std::vector<ServiceContact> contacts = store.forStore(storeId, kind);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 12, 12, 12);
  auto* list = new QListWidget;
  list->setObjectName("service_contact_picker_list");
  // Each item is a title over a subtitle, so Qt can measure one and reuse its size.
  list->setUniformItemSizes(true);
  for (const ServiceContact& contact : contacts) {
    auto* item = new QListWidgetItem(qs(contact.title()) + "\n" + qs(contact.subtitle()));
    list->addItem(item);
  }
  if (contacts.empty()) {
    auto* empty = new QLabel("ยังไม่มีผู้ติดต่อ");
    empty->setAlignment(Qt::AlignCenter);
    column->addWidget(empty);
  }
  column->addWidget(list, 1);
  auto* page = new PosWorkspace(new PosChromeAppBar("เลือกผู้ติดต่อ"), body);
  page->setObjectName("service_contact_picker");
  page->setBackground(Qt::white);
  // The handler keeps its own copy of the contacts, and the item's row is the index into it. This
  // holds only while the list is filled in the same order and not sorted. The range check also
  // covers the -1 that row() gives for an unknown item.
  QObject::connect(list, &QListWidget::itemClicked, page, [navigator, list, contacts](QListWidgetItem* item) {
    const int row = list->row(item);
    if (row >= 0 && row < static_cast<int>(contacts.size())) navigator->pop(contacts[row]);
  });
  return navigator->pushFor<ServiceContact>(page, RouteKind::page);
}

}  // namespace tamberlo
