/*
 * Builds two dialogs for the till: the live list of one store's held bills and a fixed table of
 * keyboard shortcuts. The list is filled once before the dialog shows and again whenever the
 * notifier reports a change. Pressing a bill's button runs the caller's `recall` and then closes
 * the frame. Both functions drop the dialog's own result, so the returned future tells only that
 * the dialog has ended.
 */
#include "features/till/page/till_held_bills_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "features/hub/held_bills.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

// Pads to two digits for the clock time: 9 becomes "09" and 12 stays "12".
QString twoDigits(int n) { return QString::number(n).rightJustified(2, '0'); }

// Empties the layout and writes every bill again in the order given. The badge is the position in
// that order counted from 1, so a bill's number can change between two fills; the object names use
// the bill's id and stay the same.
void fillHeldList(QVBoxLayout* list, const std::vector<HeldBill>& bills, QWidget* frame,
                  const std::function<void(const HeldBill&)>& recall) {
  // `takeAt` hands the layout item to the caller but leaves its widget with the parent, so the
  // item and the widget are disposed of separately.
  while (QLayoutItem* item = list->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // `deleteLater` waits for the event loop, so the old row is hidden at once to keep it from
      // showing beside the new ones. The delay also matters when a recall changes the list, as the
      // button being clicked may sit in a row removed here.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (bills.empty()) {
    list->addWidget(new QLabel("ไม่มีบิลที่พักไว้"));
    return;
  }
  for (size_t i = 0; i < bills.size(); ++i) {
    const HeldBill& bill = bills[i];
    auto* row = new QWidget;
    row->setObjectName(qs("held_bill_" + bill.id));
    auto* layout = new QHBoxLayout(row);
    auto* badge = new QLabel(QString::number(i + 1));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(32, 32);
    badge->setFont(posFont(14, 800));
    layout->addWidget(badge);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(qs(formatDisplayMoney(bill.cart.displayTotal())));
    title->setFont(posFont(16, 800));
    auto* subtitle = new QLabel(twoDigits(bill.heldAt.hour()) + ":" + twoDigits(bill.heldAt.minute()) + " · " +
                                QString::number(bill.cart.lines.size()) + " รายการ");
    subtitle->setFont(posFont(13));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    QPushButton* take = makePosButton(PosButtonKind::filled, "เรียก");
    take->setObjectName(qs("held_bill_recall_" + bill.id));
    layout->addWidget(take);
    // The bill is copied into the handler, because `bills` belongs to the refresh that filled the
    // list and is gone by the time of a click.
    QObject::connect(take, &QPushButton::clicked, frame, [bill, recall] { recall(bill); });
    list->addWidget(row);
  }
}

}  // namespace

// `held` is kept by reference in the refresh and must outlive the dialog. The store id is copied,
// so the dialog stays with the store it was opened for.
Future<void> showTillHeldBillsDialog(QWidget* context, HeldBillsNotifier& held, std::string storeId,
                                     std::function<void(const HeldBill&)> recall) {
  const double screenHeight = WindowMetricsSource::at(context).size.height();
  return showFormDialog<bool>(context,
                              [&held, storeId, recall, screenHeight]() -> QWidget* {
                                auto* content = new QWidget;
                                auto* column = new QVBoxLayout(content);
                                column->setContentsMargins(0, 0, 0, 0);
                                auto* scroll = new QScrollArea;
                                scroll->setWidgetResizable(true);
                                scroll->setFrameShape(QFrame::NoFrame);
                                // The list takes at most half of the window height measured at
                                // opening: in a window 800 high it stops at 400 and scrolls.
                                scroll->setMaximumHeight(int(screenHeight / 2));
                                auto* listBox = new QWidget;
                                auto* list = new QVBoxLayout(listBox);
                                scroll->setWidget(listBox);
                                column->addWidget(scroll);
                                // The title is the heading, with the count.
                                auto* frame = new PosDialogFrame("บิลที่พักไว้", content);
                                frame->setObjectName("held_bills_dialog");
                                frame->setMaximumWidth(440);
                                frame->setMinimumWidth(360);
                                frame->addButton("ปิด");
                                // The caller's `recall` runs first, while the dialog is still
                                // open, and only then does the frame close.
                                auto chosen = [frame, recall](const HeldBill& bill) {
                                  recall(bill);
                                  frame->close(true);
                                };
                                auto refresh = [&held, storeId, list, frame, chosen] {
                                  const auto bills = held.forStore(storeId);
                                  frame->setTitle("บิลที่พักไว้ (" + QString::number(bills.size()) + ")");
                                  fillHeldList(list, bills, frame, chosen);
                                };
                                refresh();
                                // The subscription is tied to the frame because the refresh writes
                                // to the frame's title and to the list inside it.
                                bindToLifetime(frame, held.listen([refresh](const auto&) { refresh(); }));
                                return frame;
                              })
      .then([](const std::optional<bool>&) {});
}

Future<void> showTillShortcutsDialog(QWidget* context) {
  // Static storage lets the builder below use the table without capturing it, whenever the builder
  // runs.
  static const std::pair<const char*, const char*> kRows[] = {
      {"F1", "เปิดเครื่องคิดเลข (แสดงบนจอลูกค้าด้วย)"},
      {"F2 / F3", "โฟกัสช่องค้นหา / สแกน"},
      {"Enter", "ยิงรหัสเข้าตะกร้า · หรือเปิดชำระเงินถ้าว่าง"},
      {"F8 / F9 / Enter", "เปิดชำระเงิน (ตะกร้ามีสินค้า)"},
      {"Enter", "ยืนยันชำระ (หน้ารับเงิน)"},
      {"F4", "พักบิล"},
      {"F6", "เรียกบิลพัก"},
      {"Esc", "ล้างช่องค้นหา"},
      {"+ / −", "เพิ่ม–ลดจำนวนรายการล่าสุด"},
      {"Delete", "ลบรายการล่าสุด (นอกช่องพิมพ์)"},
      {"ปุ่ม ?", "เปิดรายการคีย์ลัดนี้"},
  };
  // Measured once at opening: from 640 up the keys stand beside their description, below that they
  // stand above it.
  const bool wide = WindowMetricsSource::at(context).size.width() >= 640;
  return showFormDialog<bool>(context,
                              [wide]() -> QWidget* {
                                auto* content = new QWidget;
                                auto* rows = new QVBoxLayout(content);
                                for (const auto& [keys, description] : kRows) {
                                  auto* row = new QWidget;
                                  // The two layouts are different types, so one branch is cast to
                                  // their common base to give the conditional a single type.
                                  auto* layout =
                                      wide ? static_cast<QBoxLayout*>(new QHBoxLayout(row)) : new QVBoxLayout(row);
                                  layout->setContentsMargins(0, 4, 0, 4);
                                  layout->setSpacing(6);
                                  auto* caps = new QWidget;
                                  auto* capRow = new QHBoxLayout(caps);
                                  capRow->setContentsMargins(0, 0, 0, 0);
                                  capRow->setSpacing(4);
                                  // Each key gets its own cap: "F8 / F9 / Enter" becomes three
                                  // labels, while "F4" stays one.
                                  for (const QString& key : QString(keys).split(" / ")) {
                                    auto* cap = new QLabel(key);
                                    cap->setFont(posFont(12, 700));
                                    capRow->addWidget(cap);
                                  }
                                  capRow->addStretch(1);
                                  // One fixed width for the keys makes the descriptions of all
                                  // rows start at the same place.
                                  if (wide) caps->setFixedWidth(164);
                                  layout->addWidget(caps);
                                  auto* text = new PosWrappedLabel(description);
                                  layout->addWidget(text, 1);
                                  rows->addWidget(row);
                                }
                                auto* scroll = new QScrollArea;
                                scroll->setWidgetResizable(true);
                                scroll->setFrameShape(QFrame::NoFrame);
                                scroll->setWidget(content);
                                auto* frame = new PosDialogFrame("คีย์ลัดคีย์บอร์ด", scroll);
                                frame->setMinimumWidth(std::min(760, 560));
                                frame->setMaximumWidth(840);
                                frame->addButton("ปิด");
                                return frame;
                              })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
