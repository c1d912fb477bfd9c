/*
 * Looks up the page's messenger and shows a plain snack bar; when none is found the text is
 * dropped.
 */
#include "features/admin/reports/parts/report_notice.hpp"

#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

void showReportNotice(const QWidget* page, const QString& text, std::chrono::milliseconds duration) {
  if (auto messenger = PosNotice::maybeOf(page)) messenger->showSnackBar(SnackBar::plain(text, duration));
}

}  // namespace tamberlo
