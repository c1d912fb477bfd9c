/*
 * Shows how far the removal of a shop from this device has got and asks for confirmation before it
 * starts. The panel keeps no progress of its own: redraw() builds the whole content from the
 * service's getters, once at construction and again on each notification. The open button leads
 * through openDialog() to the dialog, whose text goes to the service's remove(); the outcome comes
 * back through the same listener. The service is held by reference and has to outlive the panel.
 */
#include "features/auth/local_account_deletion_panel.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "features/auth/account_deletion_widgets.hpp"
#include "services/auth/account_deletion_texts.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/pos_field_box.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

namespace {

namespace widgets = account_deletion_widgets;

// Asks for the shop password (not when the removal is only continued) and
// closes with the typed text; "กลับ" closes with nothing.
QWidget* localDeletionDialog(const std::string& storeId, bool continuing) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(widgets::line(qs("ร้าน " + storeId), 15, 700));
  column->addWidget(
      widgets::line("ลบบัญชีร้าน รหัสที่บันทึก และข้อมูลของร้านที่ระบุได้บนเครื่องนี้ ไม่ลบบัญชี Google/Apple "
                    "หรือข้อมูลคลาวด์ และไม่กระทบร้านอื่น"));
  column->addWidget(widgets::line("บัญชีนี้จะนำกลับมาจากข้อมูลเก่าในเครื่องไม่ได้ ข้อมูลเก่าที่ระบุร้านไม่ได้และแคชที่ใช้ร่วมกันยังคงอยู่", 13));
  // Stays null when a removal is continued; the confirm button then returns an empty string.
  QPointer<QLineEdit> password;
  if (!continuing) {
    password = new QLineEdit;
    password->setObjectName("local_deletion_password");
    password->setPlaceholderText("รหัสผ่านร้าน");
    password->setAccessibleName("รหัสผ่านร้าน");
    setPosPasswordEcho(password);
    // No autocorrection or suggestions: the text is a secret.
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                  Qt::ImhNoAutoUppercase);
    password->addAction(materialIcon("lock", QColor::fromRgba(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
    password->setMinimumHeight(44);
    column->addWidget(password);
  }
  auto* frame = new PosDialogFrame("ลบบัญชีร้านจากเครื่องนี้?", body);
  frame->setObjectName("local_deletion_dialog");
  frame->setMaximumWidth(380);
  frame->addButton("กลับ")->setObjectName("local_deletion_back");
  frame
      ->addButton("ลบจากเครื่องนี้",
                  [password]() -> std::any {
                    QString typed;
                    if (password) {
                      // The text is copied before the field is cleared, so the password does not
                      // linger in the widget while the dialog closes.
                      typed = password->text();
                      password->clearFocus();
                      password->clear();
                    }
                    // Has to be a std::string, the type openDialog() names for the dialog's
                    // result.
                    return typed.toStdString();
                  })
      ->setObjectName("local_deletion_confirm");
  return frame;
}

}  // namespace

LocalAccountDeletionPanel::LocalAccountDeletionPanel(LocalAccountDeletionService& service, std::function<void()> back,
                                                     QWidget* parent)
    : QWidget(parent), service_(service), back_(std::move(back)) {
  setObjectName("local_account_deletion_panel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  listening_ = service_.listen([this] { redraw(); });
  // Draws the current state at once, so the panel has content before restore() has run.
  redraw();
  QPointer<LocalAccountDeletionPanel> self(this);
  // Runs restore() from the event loop, after the constructor has returned, so a redraw it causes
  // meets a finished panel.
  QTimer::singleShot(0, this, [self] {
    if (self) self->service_.restore();
  });
}

// Replaces the content as a whole instead of updating single widgets; content_ is null on the
// first call.
void LocalAccountDeletionPanel::redraw() {
  if (content_) {
    content_->hide();
    layout()->removeWidget(content_);
    // Deletion waits for the event loop, so a redraw reached from a signal of one of the old
    // buttons does not destroy its sender. Hiding and removing the widget above keeps it from
    // showing beside the new content meanwhile.
    content_->deleteLater();
  }
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(widgets::title("บัญชีร้านที่บันทึกในเครื่อง"));
  column->addWidget(
      widgets::line(qs("ร้าน " + service_.storeId() + " · ลบเฉพาะบัญชีและข้อมูลที่บันทึกบนเครื่องนี้ หากเคยซิงค์ ข้อมูลคลาวด์ยังอยู่")));
  // Completion is tested first: once it is reached there is no button left to start or continue a
  // removal.
  if (service_.completed()) {
    QLabel* done = widgets::line("ลบบัญชีร้านออกจากเครื่องนี้แล้ว · ข้อมูลคลาวด์ยังอยู่", 15, 700);
    done->setObjectName("local_deletion_complete");
    column->addWidget(done);
    QPushButton* back = makePosButton(PosButtonKind::filled, "กลับหน้าเข้าสู่ระบบ");
    back->setObjectName("local_deletion_back_login");
    connect(back, &QPushButton::clicked, this, [this] {
      // The callback may be empty; the button then does nothing.
      if (back_) back_();
    });
    column->addWidget(back);
  } else {
    // A pending removal was begun earlier, so the button offers to continue it.
    QPushButton* open =
        makePosButton(PosButtonKind::outlined, service_.pending() ? "ลบข้อมูลในเครื่องต่อ" : "ลบบัญชีร้านจากเครื่องนี้");
    open->setObjectName("local_deletion_open");
    open->setEnabled(!service_.busy());
    open->setMinimumHeight(44);
    connect(open, &QPushButton::clicked, this, [this] { openDialog(); });
    column->addWidget(open);
  }
  // Shown below either state, so a failed attempt keeps its button and can be repeated.
  if (service_.error()) {
    QLabel* error = widgets::line(qs(localAccountDeletionMessage(*service_.error())));
    error->setObjectName("local_deletion_error");
    column->addWidget(error);
  }
  if (service_.busy()) column->addWidget(widgets::progressBar());
  layout()->addWidget(content_);
}

void LocalAccountDeletionPanel::openDialog() {
  if (service_.busy()) return;
  // Read once as the dialog opens; it decides whether the password field exists.
  const bool continuing = service_.pending() && !service_.completed();
  const std::string storeId = service_.storeId();
  QPointer<LocalAccountDeletionPanel> self(this);
  showFormDialog<std::string>(this, [storeId, continuing] {
    return localDeletionDialog(storeId, continuing);
  }).then([self](const std::optional<std::string>& password) {
    // Tests for a result, not for text: a continued removal confirms with an empty string, while
    // leaving the dialog gives no value. The panel may have been closed while the dialog was open,
    // hence `self`.
    if (password && self) self->service_.remove(*password);
  });
}

}  // namespace tamberlo
