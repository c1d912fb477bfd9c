/*
 * Builds the window that explains why a data file could not be opened and offers what the notice
 * permits. The constructor lays out the notice's texts from title to technical detail, then the
 * buttons. Each button is tied to accept or reject, so the caller reads the choice from the
 * dialog's result; nothing is done to the file here.
 */
#include "features/auth/store_open_failure_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kStoreFailureWidth = 720;

// The text can be selected with the mouse, so that the file and the detail can be copied when
// asking for help.
QLabel* storeFailureLabel(QWidget* parent, const std::string& text, const PosTextStyle& style) {
  auto* label = new QLabel(qs(text), parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  style.applyTo(label);
  return label;
}

}  // namespace

StoreOpenFailureDialog::StoreOpenFailureDialog(const StoreOpenFailureNotice& notice, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(qs("TAMBERLO · " + notice.title));
  setMinimumWidth(kStoreFailureWidth);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(28, 24, 28, 24);
  box->setSpacing(12);
  const QColor ink = pos_colors::color(pos_colors::kInk);
  const QColor slate = pos_colors::color(pos_colors::kSlate);
  box->addWidget(storeFailureLabel(this, notice.title, PosTheme::thai(pos_colors::color(pos_colors::kBrand), 22, 700)));
  box->addWidget(storeFailureLabel(this, notice.happened, PosTheme::thai(ink, 16)));
  box->addWidget(storeFailureLabel(this, notice.file, PosTheme::thai(ink, 14, 600)));
  box->addWidget(storeFailureLabel(this, notice.kept, PosTheme::thai(ink, 14)));
  box->addWidget(storeFailureLabel(this, notice.whatToDo, PosTheme::thai(ink, 15)));
  box->addWidget(storeFailureLabel(this, notice.detail, PosTheme::thai(slate, 12)));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  // Without this permission the button is not created and setAsideButton() returns null, so its
  // callers have to check.
  if (notice.canSetAside) {
    setAside_ = new QPushButton(QString::fromUtf8(kSetAsideAndStartEmpty), this);
    connect(setAside_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(setAside_);
  }
  quit_ = new QPushButton(QString::fromUtf8(kQuitToRestore), this);
  // Escape and closing the window also reject a QDialog, so leaving without an answer counts as
  // quitting and not as consent to set the file aside.
  connect(quit_, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(quit_);
  box->addSpacing(8);
  box->addLayout(buttons);
}

}  // namespace tamberlo
