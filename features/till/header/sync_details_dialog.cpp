#include "features/till/header/sync_details_dialog.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/cloud/safe_cloud_diagnostic.hpp"
#include "domain/models/common/build_settings.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

std::string syncDetailsText(bool appCheckReady, const AppCheckStatus& status, const std::string& failureMessage) {
  const BuildSettings& build = buildSettings();
  return "รุ่น " + build.appVersion + "+" + build.buildNumber + "\n" + "ยืนยันแอป: " + (appCheckReady ? "ผ่าน" : "ไม่ผ่าน") +
         " (" + status.code + ")" + "\n" + safeCloudDiagnostic(status.message) + "\n\n" +
         safeCloudDiagnostic(failureMessage);
}

Future<void> showSyncDetailsDialog(QWidget* context, const QString& text) {
  return showFormDialog<bool>(
             context,
             [text]() -> QWidget* {
               auto* body = new PosWrappedLabel(text);
               body->setObjectName("sync_details_text");
               body->setTextInteractionFlags(Qt::TextSelectableByMouse);
               body->setFont(posFont(14));
               body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
               auto* scroll = new QScrollArea;
               scroll->setFrameShape(QFrame::NoFrame);
               scroll->setWidgetResizable(true);
               scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
               scroll->setWidget(body);
               setPosTransparent(scroll);
               scroll->setMinimumHeight(160);
               auto* content = new QWidget;
               auto* column = new QVBoxLayout(content);
               column->setContentsMargins(0, 0, 0, 0);
               column->addWidget(scroll, 1);
               QPushButton* copy = makePosButton(PosButtonKind::text, "คัดลอกรายละเอียด");
               copy->setObjectName("sync_details_copy");
               copy->setIcon(materialIconPixmap("content_copy", copy->palette().buttonText().color(), 18));
               QObject::connect(copy, &QPushButton::clicked, copy,
                                [text] { QGuiApplication::clipboard()->setText(text); });
               column->addWidget(copy, 0, Qt::AlignLeft);
               auto* frame = new PosDialogFrame("รายละเอียดการซิงค์", content);
               frame->setObjectName("sync_details_dialog");
               frame->setFixedWidth(420);
               QPushButton* done = frame->addButton("รับทราบ");
               done->setObjectName("sync_details_done");
               setPosButtonKind(done, PosButtonKind::filled);
               return frame;
             })
      .then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
