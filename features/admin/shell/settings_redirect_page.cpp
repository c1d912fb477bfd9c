/*
 * Shows a spinner and, on its first show, posts the redirect as a later turn of the scheduler.
 */
#include "features/admin/shell/settings_redirect_page.hpp"

#include <QPointer>
#include <QVBoxLayout>

#include "ui/controls/pos_spinner.hpp"

namespace tamberlo {

SettingsRedirectPage::SettingsRedirectPage(Scheduler& scheduler, std::function<void()> replace, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), replace_(std::move(replace)) {
  setObjectName("settings_redirect_page");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new PosSpinner(scheduler, 32, 3), 0, Qt::AlignCenter);
}

void SettingsRedirectPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown more than once; the flag keeps this to a single post.
  if (scheduled_) return;
  scheduled_ = true;
  QPointer<SettingsRedirectPage> self(this);
  scheduler_.post([self] {
    // The page may be gone or hidden by the time the post runs, and then nothing is replaced.
    if (self && self->isVisible() && self->replace_) self->replace_();
  });
}

}  // namespace tamberlo
