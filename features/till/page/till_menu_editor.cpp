/*
 * Lets the user reorder the till's menu entries in a dialog. The widget works on its own copy of
 * the order: a move or a reset changes that copy, then draws all rows again so that they match it.
 * The caller's order is left alone, and the new one reaches it only through the future's result.
 */
#include "features/till/page/till_menu_editor.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/controls/till_painted_button.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {
namespace {

TillPaintedButton* iconButton(const char* icon, const QString& tip) {
  auto* b = new TillPaintedButton(icon, "", {.look = TillPaintedButton::Look::ghost, .radius = 10, .iconSize = 20});
  b->setToolTip(tip);
  b->setFixedSize(40, 40);
  return b;
}

}  // namespace

TillMenuEditor::TillMenuEditor(std::vector<TillMenu> order, QWidget* parent)
    : QWidget(parent), order_(std::move(order)) {
  setObjectName("till_menu_editor");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* hint = new QLabel("ลากที่สัญลักษณ์ ≡ หรือกดลูกศรขึ้นลง");
  hint->setFont(posFont(13));
  column->addWidget(hint);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(2);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  rebuild();
}

// Positions out of range, or equal, change nothing. Since the entry is erased before it is
// inserted, `to` is its final position: moving 0 to 2 in A B C D leaves B C D, then gives B C A D.
void TillMenuEditor::move(int from, int to) {
  const int n = static_cast<int>(order_.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  const TillMenu entry = order_[static_cast<size_t>(from)];
  order_.erase(order_.begin() + from);
  order_.insert(order_.begin() + to, entry);
  rebuild();
}

void TillMenuEditor::resetToDefault() {
  // The default order is whatever normalising an empty order yields, so no second list is kept
  // here.
  order_ = normalizeTillMenuOrder({});
  rebuild();
}

void TillMenuEditor::rebuild() {
  // This often runs inside the click of an arrow in one of these rows, so the rows are hidden now
  // and deleted later.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const int n = static_cast<int>(order_.size());
  for (int i = 0; i < n; ++i) {
    const TillMenu entry = order_[static_cast<size_t>(i)];
    const QString label = qs(tillMenuLabel(entry));
    auto* row = new QWidget;
    row->setObjectName(qs(toName(entry)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* handle = iconButton("drag_handle", "");
    handle->setAccessibleName("ลากย้าย " + label);
    auto* icon =
        new TillPaintedButton(tillMenuIcon(entry), "", {.look = TillPaintedButton::Look::ghost, .iconSize = 20});
    icon->setFixedSize(28, 28);
    // This button serves only as a picture, so the mouse passes through it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* name = new QLabel(label);
    name->setFont(posFont(15, 600));
    auto* up = iconButton("keyboard_arrow_up", "เลื่อน " + label + " ขึ้น");
    auto* down = iconButton("keyboard_arrow_down", "เลื่อน " + label + " ลง");
    up->setObjectName(qs("till_menu_up_" + toName(entry)));
    down->setObjectName(qs("till_menu_down_" + toName(entry)));
    up->setEnabled(i > 0);
    down->setEnabled(i < n - 1);
    layout->addWidget(handle);
    layout->addWidget(icon);
    layout->addWidget(name, 1);
    layout->addWidget(up);
    layout->addWidget(down);
    // The captured index holds only until the next rebuild, which makes new buttons with new
    // indices.
    connect(up, &QAbstractButton::clicked, this, [this, i] { move(i, i - 1); });
    connect(down, &QAbstractButton::clicked, this, [this, i] { move(i, i + 1); });
    rows_->addWidget(row);
  }
  rows_->addStretch(1);
}

Future<std::optional<std::vector<TillMenu>>> showTillMenuEditor(QWidget* context, std::vector<TillMenu> order) {
  const double screenHeight = WindowMetricsSource::at(context).size.height();
  return showFormDialog<std::vector<TillMenu>>(context, [order, screenHeight]() -> QWidget* {
    auto* editor = new TillMenuEditor(order);
    // The height is 55% of the window's, kept from 160 to 480: 800 gives 440, and 1000 would give
    // 550 but stops at 480.
    editor->setFixedSize(520, int(std::clamp(0.55 * screenHeight, 160.0, 480.0)));
    auto* frame = new PosDialogFrame("จัดลำดับเมนูหน้าขาย", editor);
    QPushButton* reset = frame->addButton("คืนค่าเดิม");
    // Cuts the button's click off from the frame, so a reset changes the rows and does not close
    // the dialog.
    QObject::disconnect(reset, &QPushButton::clicked, frame, nullptr);
    QObject::connect(reset, &QPushButton::clicked, editor, [editor] { editor->resetToDefault(); });
    frame->addButton("ยกเลิก");
    // The order is read when the button asks for it, so moves made until then are included.
    QPushButton* save = frame->addButton("บันทึก", [editor] { return std::any(editor->order()); });
    save->setObjectName("till_menu_save");
    return frame;
  });
}

}  // namespace tamberlo
