/*
 * A form that checks a problem report and hands it to the support store. The constructor builds
 * the fields, and the send button runs send(), which validates, locks the form through
 * setSending(), waits for the store and then closes the page or shows an error. The page may be
 * closed during that wait, so send() looks at alive_ before it touches any field again.
 */
#include "features/admin/support/support_report_page.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/admin/support/support_case_text.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Counted in QString units. QPlainTextEdit has no length limit of its own, so the textChanged
// handler below enforces this one.
constexpr int kSupportDetailLimit = 4000;

QLabel* reportText(const QString& text, int size, int weight, QRgb color) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

}  // namespace

SupportReportPage::SupportReportPage(SystemSupportStore& store, std::string storeName, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("แจ้งปัญหาการใช้งาน"), new QScrollArea, parent),
      store_(store),
      storeName_(std::move(storeName)) {
  setObjectName("SupportReportPage");
  auto* scroll = static_cast<QScrollArea*>(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(6);
  column->addWidget(reportText("ประเภทปัญหา", 13, 600, pos_colors::kSlate));
  category_ = new QComboBox;
  category_->setObjectName("support_category");
  // The label is what the user sees; the key rides along as item data, and send() reads it back
  // with currentData().
  for (const auto& [key, label] : supportCategories()) category_->addItem(label, QString::fromStdString(key));
  column->addWidget(category_);
  column->addWidget(reportText("หัวข้อปัญหา", 13, 600, pos_colors::kSlate));
  title_ = new QLineEdit;
  title_->setObjectName("support_title");
  title_->setMaxLength(120);
  column->addWidget(title_);
  column->addWidget(reportText("รายละเอียด / ขั้นตอนที่พบปัญหา", 13, 600, pos_colors::kSlate));
  detail_ = new QPlainTextEdit;
  detail_->setObjectName("support_detail");
  const int line = detail_->fontMetrics().lineSpacing();
  // Room for four to eight lines plus 12: with a line spacing of 20, that is 92 to 172 high.
  detail_->setMinimumHeight(4 * line + 12);
  detail_->setMaximumHeight(8 * line + 12);
  connect(detail_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = detail_->toPlainText();
    // setPlainText() fires textChanged again. The second pass finds exactly 4000, which is not
    // over the limit, so it stops there: a paste of 4500 loses its last 500.
    if (text.size() > kSupportDetailLimit) detail_->setPlainText(text.left(kSupportDetailLimit));
  });
  column->addWidget(detail_);
  column->addWidget(reportText("เบอร์โทร / ช่องทางติดต่อ (ถ้ามี)", 13, 600, pos_colors::kSlate));
  contact_ = new QLineEdit;
  contact_->setObjectName("support_contact");
  contact_->setMaxLength(160);
  column->addWidget(contact_);
  column->addWidget(
      reportText("ไม่ต้องส่งรหัสผ่าน PIN หรือข้อมูลบัตรชำระเงิน\nแนบข้อมูลเครื่องและเวอร์ชันแอปให้อัตโนมัติ", 12, 400, pos_colors::kSlate));
  error_ = reportText("", 13, 600, pos_colors::kError);
  error_->setObjectName("support_form_error");
  error_->hide();
  column->addWidget(error_);
  send_ = makePosButton(PosButtonKind::filled, "ส่งให้แอดมิน");
  send_->setObjectName("support_send");
  send_->setMinimumHeight(48);
  // The returned future is dropped, since send() catches a failed submit itself and reports it on
  // the form.
  connect(send_, &QPushButton::clicked, this, [this] { send(); });
  column->addWidget(send_);
  column->addStretch();
  scroll->setWidget(form);
}

// A submit still waiting finds its weak pointer expired and leaves the page alone.
SupportReportPage::~SupportReportPage() { *alive_ = false; }

void SupportReportPage::setSending(bool sending) {
  // The list type is spelled out because the fields have different pointer types. Disabling the
  // button with them keeps a second click from submitting the same report twice.
  for (QWidget* w : std::initializer_list<QWidget*>{category_, title_, detail_, contact_, send_})
    w->setEnabled(!sending);
  send_->setText(sending ? "กำลังส่ง…" : "ส่งให้แอดมิน");
}

// Shows one problem at a time, the title before the detail. Trimming serves the check alone, so a
// title of spaces is refused while " Printer " is sent with its spaces. When both pass, the empty
// problem text also clears an earlier error.
Future<void> SupportReportPage::send() {
  QString problem;
  if (title_->text().trimmed().isEmpty())
    problem = "กรอกหัวข้อปัญหา";
  else if (detail_->toPlainText().trimmed().isEmpty())
    problem = "กรอกรายละเอียดปัญหา";
  error_->setText(problem);
  error_->setVisible(!problem.isEmpty());
  if (!problem.isEmpty()) co_return;
  setSending(true);
  // Taken before the wait, as `this` may be gone afterwards; the weak pointer itself lives in the
  // coroutine. The field texts are likewise copied into the request up front.
  std::weak_ptr<bool> alive = alive_;
  Future<std::string> submitted = store_.submit({.category = category_->currentData().toString().toStdString(),
                                                 .contact = contact_->text().toStdString(),
                                                 .detail = detail_->toPlainText().toStdString(),
                                                 .platform = "windows",
                                                 .storeName = storeName_,
                                                 .title = title_->text().toStdString()});
  try {
    co_await submitted;
  } catch (...) {
    if (!alive.lock()) co_return;
    // The fields open again with their text intact, so the user can retry without typing it anew.
    setSending(false);
    error_->setText("บันทึกเคสไม่สำเร็จ กรุณาลองใหม่");
    error_->show();
    co_return;
  }
  if (!alive.lock()) co_return;
  if (PosNavigator* navigator = PosNavigator::of(this)) {
    // Closes the page if it is still the top one; otherwise pop() would take away whatever had
    // been opened over it.
    if (navigator->top() == PosNavigator::routeOf(this)) navigator->pop();
  }
}

}  // namespace tamberlo
