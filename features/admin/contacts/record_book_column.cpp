/*
 * Lays out the body that the contact and tax buyer pages share: a search box, a count, a warning
 * banner and a scrolling list. The constructor builds the fixed parts once, and show replaces the
 * list's content as often as the page calls it. The free functions make the labels, badges and
 * delete question in one look for both pages.
 */
#include "features/admin/contacts/record_book_column.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <any>

#include "services/cloud_sync/shop_cloud_sync_result.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

// Installs its layout on body, which therefore must not have one yet. key prefixes the object
// names: "contacts" gives contacts_search, contacts_count and contacts_banner.
RecordBookColumn::RecordBookColumn(QWidget* body, const QString& key, const QString& searchHint) : key_(key) {
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(10);
  search_ = new QLineEdit;
  search_->setObjectName(key + "_search");
  search_->setPlaceholderText(searchHint);
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  column->addWidget(search_);
  count_ = recordBookText("", 13, 600, pos_colors::kSlate);
  count_->setObjectName(key + "_count");
  column->addWidget(count_);
  banner_ = recordBookText("", 13, 600, 0xFF9A3412);
  banner_->setObjectName(key + "_banner");
  setPosBoxLook(banner_,
                posNoticeLook(pos_colors::kCautionPale, pos_colors::kCautionLine, 10).withPadding({10, 10, 10, 10}));
  column->addWidget(banner_);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  // Room below the last row for the floating add button.
  list_->setContentsMargins(0, 0, 0, 88);
  list_->setSpacing(8);
  scroll->setWidget(listBox);
  // The stretch factor gives the list the height the other parts leave over.
  column->addWidget(scroll, 1);
}

// The list takes over the rows and deletes them on the next call, so each call needs newly made
// widgets.
void RecordBookColumn::show(const std::vector<QWidget*>& rows, const ShopCloudSyncResult& lastPull,
                            const QString& emptyText) {
  // takeAt gives up the item but not its widget, so both are released. The widget goes through
  // deleteLater, as a row may still be handling an event; the stretch at the end has no widget.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  count_->setText(QString("ทั้งหมด %1 รายการ · ซิงค์ข้ามเครื่องอัตโนมัติ").arg(rows.size()));
  banner_->setText(qs(lastPull.message));
  // Shown for a failed pull that has a message, which is how a silent pull's failure becomes
  // visible.
  banner_->setVisible(!lastPull.ok && !lastPull.message.empty());
  if (rows.empty()) {
    auto* empty = recordBookText(emptyText, 15, 600, pos_colors::kSlate);
    empty->setObjectName(key_ + "_empty");
    empty->setAlignment(Qt::AlignCenter);
    list_->addWidget(empty);
  }
  for (QWidget* row : rows) list_->addWidget(row);
  // Added anew each time because the loop above removed the previous one; it keeps a short list at
  // the top.
  list_->addStretch();
}

QLabel* recordBookText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new PosWrappedLabel(text);
  // Names and addresses are typed data: as plain text, a "<b>" in them is shown as written instead
  // of being read as markup.
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// Takes the first character of the title, or "?" for an empty one, because front() needs a
// non-empty string.
QLabel* recordBookBadge(const QString& title) {
  auto* badge = recordBookText(title.isEmpty() ? "?" : QString(title.front()), 16, 800, pos_colors::kBrand);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(40, 40);
  setPosBoxLook(badge, posPanelLook(pos_colors::kBrandPale, 20));
  return badge;
}

// Both buttons answer with a bool inside std::any, matching the showFormDialog<bool> of the
// callers; another type would not cast back.
PosDialogFrame* recordDeleteQuestion(const QString& title, const QString& text) {
  auto* frame = new PosDialogFrame(title, recordBookText(text, 15, 400, pos_colors::kInk));
  frame->addButton("ยกเลิก", [] { return std::any(false); });
  setFilledButtonColor(frame->addButton("ลบ", [] { return std::any(true); }), pos_colors::color(pos_colors::kBrand));
  return frame;
}

}  // namespace tamberlo
