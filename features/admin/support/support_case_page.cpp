/*
 * Shows a single support case, looked up in the store by its key. The constructor sets up an empty
 * scrolling column and listens to the store; rebuild() then clears and refills that column, once
 * at the start and again on each change. Nothing of the case is kept between runs except the key,
 * so the page can't drift from the store.
 */
#include "features/admin/support/support_case_page.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/admin/support/support_case_text.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Plain text is set explicitly, because a QLabel otherwise guesses the format and could render
// tags typed into a case instead of showing them.
QLabel* caseText(const std::string& text, int size, int weight, QRgb color = pos_colors::kInk) {
  auto* label = new PosWrappedLabel(QString::fromStdString(text));
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

QWidget* divider() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  line->setPalette(QPalette(pos_colors::color(pos_colors::kLine)));
  return line;
}

// A missing key and a value that is not a string both give "", where get<std::string>() on another
// type would throw. A caller can thus treat empty as absent, as the reply below does.
std::string field(const nlohmann::ordered_json& item, const char* key) {
  const auto found = item.find(key);
  return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

SupportCasePage::SupportCasePage(SystemSupportStore& store, std::string key, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("ติดตามปัญหาการใช้งาน"), new QScrollArea, parent),
      store_(store),
      key_(std::move(key)) {
  setObjectName("SupportCasePage");
  // The cast holds because the initialiser list hands the base a QScrollArea as its body.
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(16, 16, 16, 24);
  column_->setSpacing(8);
  scroll->setWidget(content);
  // column_ must exist by now, since rebuild() works on it. The direct call after this fills the
  // page without waiting for a change.
  watch_ = store_.listen([this] { rebuild(); });
  rebuild();
}

void SupportCasePage::rebuild() {
  // takeAt() hands over the layout item but not its widget, so the two are freed separately; the
  // closing stretch has no widget. deleteLater() matters because a rebuild may be set off from the
  // resend button's own click, while that button is still in use.
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // Holds a copy, and the last match wins if a key occurs twice. With no match the column stays
  // empty until a later change brings the case in.
  std::optional<nlohmann::ordered_json> found;
  for (const auto& item : store_.items()) {
    if (field(item, "key") == key_) found = item;
  }
  if (!found) return;
  const auto& item = *found;
  column_->addWidget(caseText(field(item, "title"), 20, 800));
  column_->addWidget(caseText(supportCaseLabel(item).toStdString(), 14, 700, pos_colors::kBrand));
  column_->addWidget(
      caseText(("แจ้งเมื่อ " + supportWhen(field(item, "createdAt")) + " · อัปเดต " + supportWhen(field(item, "updatedAt")))
                   .toStdString(),
               12, 400, pos_colors::kSlate));
  column_->addWidget(divider());
  column_->addWidget(caseText(field(item, "detail"), 14, 400));
  column_->addWidget(caseText("ข้อความจากแอดมิน", 14, 800));
  const std::string reply = field(item, "adminReply");
  column_->addWidget(caseText(reply.empty() ? "รอแอดมินตรวจสอบ" : reply, 14, 400));
  if (const auto history = item.find("history"); history != item.end() && history->is_array()) {
    // Walks from the back: a history of "open" then "accepted" shows "accepted" on top. Entries
    // that are not objects are skipped, as they would give blank lines.
    for (auto entry = history->rbegin(); entry != history->rend(); ++entry) {
      if (!entry->is_object()) continue;
      column_->addWidget(caseText(supportStatusLabel(field(*entry, "status")).toStdString(), 13, 700));
      column_->addWidget(caseText((supportWhen(field(*entry, "at")) + "\n").toStdString() + field(*entry, "reply"), 12,
                                  400, pos_colors::kSlate));
    }
  }
  column_->addWidget(divider());
  column_->addWidget(caseText("รหัสติดตามเป็นข้อมูลส่วนตัว เก็บไว้เพื่อเปิดเคสนี้บนเครื่องอื่น", 12, 400, pos_colors::kSlate));
  auto* copy = makePosButton(PosButtonKind::outlined, "คัดลอกรหัสติดตาม");
  copy->setObjectName("support_copy_key");
  connect(copy, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(QString::fromStdString(key_));
    if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain("คัดลอกรหัสติดตามแล้ว"));
  });
  column_->addWidget(copy);
  // A case without the flag counts as sent. The button goes away with the first rebuild after the
  // flag clears.
  if (item.value("pending", false)) {
    auto* resend = makePosButton(PosButtonKind::filled, "ส่งเคสซ้ำ");
    resend->setObjectName("support_case_resend");
    connect(resend, &QPushButton::clicked, this, [this] { store_.retryPending(); });
    column_->addWidget(resend);
  }
  column_->addStretch();
}

}  // namespace tamberlo
