/*
 * Builds the device status dialog and keeps it current while it is open. The store name, version
 * and pending bill count are set once, while the device rows are rebuilt from the button each time
 * it emits changed. The re-check tool just asks the button to refresh; the new rows come back
 * through that same signal. As rows change, the scroll area and then the open frame are resized.
 */
#include "features/till/header/device_status_dialog.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "domain/models/common/build_settings.hpp"
#include "features/till/header/status_header_button.hpp"
#include "features/till/header/till_header_tones.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

QColor tone(HeaderTone t) { return QColor::fromRgba(headerToneArgb(t)); }

QLabel* textLine(const QString& text, int size, int weight = 400, std::optional<QColor> color = std::nullopt) {
  auto* label = new PosWrappedLabel(text);
  label->setFont(posFont(size, weight));
  if (color) setPosTextColor(label, *color);
  return label;
}

QWidget* deviceTile(const DeviceStatusRow& row, int index) {
  struct Look {
    MaterialIcon icon;
    HeaderTone tone;
  };
  // The order matters: a disabled device is grey whatever its last result says, and a status that
  // is neither checking nor online falls through to red.
  const Look look = !row.enabled                                       ? Look{"power_settings_new", HeaderTone::grey}
                    : row.result.status == PrinterLinkStatus::checking ? Look{"hourglass_empty", HeaderTone::amber}
                    : row.result.status == PrinterLinkStatus::online   ? Look{"check_circle", HeaderTone::green}
                                                                       : Look{"error", HeaderTone::red};
  auto* tile = new QWidget;
  tile->setObjectName(QString("device_status_tile_%1").arg(index));
  tile->setProperty("tone", tone(look.tone));
  auto* layout = new QHBoxLayout(tile);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(12);
  auto* icon = new QLabel;
  icon->setPixmap(materialIconPixmap(look.icon, tone(look.tone), 26));
  icon->setAlignment(Qt::AlignTop);
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(textLine(qs(row.title), 15, 700));
  // A disabled device shows a fixed hint in place of its message and summary, since its result has
  // no meaning for the cashier.
  if (!row.enabled) {
    texts->addWidget(textLine("ปิดใช้งาน — ตั้งค่าได้ที่ อุปกรณ์เชื่อมต่อ", 13, 400, tone(HeaderTone::grey)));
  } else {
    texts->addWidget(textLine(qs(row.result.message), 13, 500, tone(look.tone)));
    texts->addWidget(textLine(qs(row.summary), 12, 400, tone(HeaderTone::grey)));
  }
  layout->addLayout(texts, 1);
  return tile;
}

// Beyond this the rows scroll, so the dialog fits a small window.
constexpr int kMaxRowsHeight = 440;

// An open dialog keeps the size it was placed with; rows that arrive later
// grow it about its centre.
void growOpenDialog(QWidget* frame) {
  QWidget* host = frame->parentWidget();
  // During the first fill the frame is not on screen yet, and its opener still has to place it.
  if (!frame->isVisible() || !host) return;
  // Drops the cached sizes and lays out again, so that the height read next includes the new rows.
  frame->layout()->invalidate();
  frame->layout()->activate();
  const int h = std::min(frame->layout()->totalMinimumSize().height(), host->height());
  // The dialog grows but does not shrink, so it does not jump when a later check brings shorter
  // rows.
  if (h <= frame->height()) return;
  // Half of the growth goes above: a frame at y 100 and 300 high that needs 360 moves to y 70.
  frame->setGeometry(frame->x(), frame->y() - (h - frame->height()) / 2, frame->width(), h);
}

void clear(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater leaves the widget alive until the event loop runs, so it is hidden now to keep
      // old rows from showing beside the new ones. The layout item is no longer owned by the
      // layout and is deleted here.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

QWidget* buildDialog(StatusHeaderButton* button, const DeviceStatusDialogFacts& facts) {
  // Becomes null if the button is destroyed while the dialog is open; fill and the re-check
  // handler test it before use.
  QPointer<StatusHeaderButton> source(button);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* titleRow = new QHBoxLayout;
  auto* title = textLine("สถานะอุปกรณ์", 20, 800);
  title->setObjectName("device_status_title");
  titleRow->addWidget(title, 1);
  auto* recheck = new QToolButton;
  recheck->setObjectName("device_status_recheck");
  recheck->setToolTip("ตรวจใหม่");
  recheck->setIcon(materialIconPixmap("refresh", tone(HeaderTone::grey), 22));
  recheck->setIconSize(QSize(22, 22));
  recheck->setAutoRaise(true);
  recheck->setFixedSize(36, 36);
  auto* spinner = new PosSpinner(button->scheduler(), 18, 2);
  spinner->setObjectName("device_status_checking");
  spinner->setFixedSize(18, 18);
  titleRow->addWidget(spinner);
  titleRow->addWidget(recheck);
  column->addLayout(titleRow);
  column->addWidget(textLine("ร้าน: " + (facts.storeName.empty() ? QString("—") : qs(facts.storeName)), 14));
  column->addWidget(textLine("เวอร์ชันระบบ: " + qs(buildSettings().versionText()), 14));
  // The rows have a layout of their own, so fill can empty it without touching the title above or
  // the bill count below.
  auto* tiles = new QVBoxLayout;
  tiles->setSpacing(0);
  column->addLayout(tiles);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  setPosBoxLook(divider, posPanelLook(pos_colors::kLine, 0));
  column->addWidget(divider);
  // Three waiting bills show as a bold amber count; zero shows the plain text for none.
  const bool pending = facts.pendingBills > 0;
  auto* bills = textLine(pending ? "บิลรอซิงค์: " + QString::number(facts.pendingBills) + " รายการ" : "บิลรอซิงค์: ไม่มี", 14,
                         pending ? 700 : 400, pending ? std::optional<QColor>(tone(HeaderTone::amber)) : std::nullopt);
  bills->setObjectName("device_status_pending");
  column->addWidget(bills);
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  setPosTransparent(scroll);
  auto* frame = new PosDialogFrame("", scroll);
  // The frame's own heading is hidden because the content has its own title row, with room for the
  // spinner and the re-check tool.
  if (auto* heading = frame->findChild<QLabel*>("pos_dialog_title")) heading->hide();
  frame->setObjectName("device_status_dialog");
  frame->setFixedWidth(360);
  frame->addButton("ไปจัดการร้าน", [] { return true; })->setObjectName("device_status_admin");
  frame->addButton("ปิด")->setObjectName("device_status_close");
  // Rebuilds all rows rather than updating them, then sizes from the inside out: content, scroll
  // area, frame. Each step reads the size left by the one before, so the order must stay.
  auto fill = [source, tiles, recheck, spinner, content, scroll, frame] {
    if (!source) return;
    clear(tiles);
    int index = 0;
    for (const auto& row : source->rows()) {
      QWidget* tile = deviceTile(row, index++);
      tiles->addWidget(tile);
      // Shown now, so that the heights below count it.
      if (content->isVisible()) tile->show();
    }
    recheck->setEnabled(!source->checking());
    spinner->setVisible(source->checking());
    content->adjustSize();
    // Content 300 high gets 300 and shows whole; content 600 high gets 440 and scrolls.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), kMaxRowsHeight));
    growOpenDialog(frame);
  };
  // Filled once before connecting, so the dialog opens with the rows the button already has.
  fill();
  // With the frame as context the connection ends when the frame is destroyed, so fill does not
  // run on the raw widget pointers it captured after that.
  QObject::connect(button, &StatusHeaderButton::changed, frame, fill);
  QObject::connect(recheck, &QToolButton::clicked, frame, [source] {
    if (source) source->refresh();
  });
  return frame;
}

}  // namespace

Future<bool> showDeviceStatusDialog(QWidget* context, StatusHeaderButton* button, DeviceStatusDialogFacts facts) {
  return showFormDialog<bool>(context, [button, facts] { return buildDialog(button, facts); })
      .then([](const std::optional<bool>& admin) { return admin.value_or(false); });
}

}  // namespace tamberlo
